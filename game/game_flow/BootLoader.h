#pragma once
// The boot scene's loader: makes sure the player has accepted the terms of use, then loads the
// game scene in the background while a bar and percentage texts show how far it has come.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/ExtendedMono.h"

namespace engine {
struct AsyncOperation;
}

namespace game {

class MainLoader : public ExtendedMono {
public:
    static MainLoader* Instance;
    // The scene the loader brings up once the terms are accepted.
    static constexpr int kGameSceneIndex = 1;
    // The stored consent: any value but 0 means the terms were accepted.
    static constexpr const char* kLicenseKey = "LicenseAccept";

    Ref<Image> fillBar;             // the loading bar, set by the boot scene's builder
    std::vector<Ref<Text>> percents;  // set by the boot scene's builder: each shows the same percentage

    void OnCreate() override { Instance = this; }
    void OnFirstFrame() override;
    void OnDestroy() override;

    // Starts the loading routine; the closing callback of the terms popup. Once loading has
    // begun, further calls change nothing (a second load would start the scene over).
    void StartLoading();
    bool IsLoading() const { return _loading; }

    // Shows a load progress (0-1) on the bar and in every percentage text.
    void ShowProgress(float progress);
    // "45%" for 0.45: the progress in whole percent, rounded to the nearest.
    static std::string PercentText(float progress);

private:
    Routine Loading();
    std::shared_ptr<AsyncOperation> _operation;
    bool _loading = false;
};

}  // namespace game
