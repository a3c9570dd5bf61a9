/*
 * Handles the buttons and texts of the game's popups and windows: it shows counters and rewards,
 * stores switches and passes presses on to the game logic. Widgets are tested before use, so a
 * layout may leave some out. GameLogic::Instance is not tested, so the pause popup and the start
 * button need it to exist. The settings toggles only write to the preferences store, where the
 * sound system's frame check finds the change.
 */
#include "game/ui/GamePopups.h"

#include "engine/platform/Device.h"
#include "engine/store/Prefs.h"
#include "game/game_flow/GameLogic.h"
#include "game/game_flow/Progress.h"
#include "game/sound/SoundPlayer.h"

namespace game {

void StartGamePopup::OpenSettings() {
    SoundPlayer::PlaySoundFx("Click");
    // Without a game screen the press still clicks but opens nothing.
    if (GameScreen::Instance) GameScreen::Instance->Settings();
}

void PausePopup::OnStart() {
    SoundPlayer::PlaySoundFx("Click");
    if (_coinsCountText) _coinsCountText->text = FormatCounter(Economy::CoinsCount());
}

void PausePopup::Resume() {
    SoundPlayer::PlaySoundFx("Click");
    GameLogic::Instance->SetPause();
    Close();
}

void PausePopup::Home() {
    SoundPlayer::PlaySoundFx("Click");
    GameLogic::Instance->Restart();
    Close();
}

void SettingsPopup::UpdateVersions() {
    if (_buildVersionText) _buildVersionText->text = std::string(BuildVersionPrefix) + Application::version();
    if (_bundleVersionText) _bundleVersionText->gameObject().SetActive(false);
}

void SettingsPopup::UpdateScore() {
    // A text that is empty stays empty; only one already showing something is replaced by the coin
    // count.
    if (_scoreText && !_scoreText->text.empty()) _scoreText->text = FormatCounter(Economy::CoinsCount());
}

void SettingsPopup::UpdateSound() {
    // A missing key counts as on, through the default of 1.
    if (_soundToggle) _soundToggle->SetIsOn(Prefs::GetInt("SoundState", 1) == 1);
}

void SettingsPopup::UpdateMusic() {
    if (_musicToggle) _musicToggle->SetIsOn(Prefs::GetInt("MusicState", 1) == 1);
}

void SettingsPopup::SetSound(bool) {
    // The click is requested while the old switch is still stored. Once the sound system notices
    // the new value, its event mutes or unmutes this click along with the other live effects.
    SoundPlayer::PlaySoundFx("Click");
    // The toggle's own state is stored, not the argument, and without a toggle nothing is written.
    if (_soundToggle) Prefs::SetInt("SoundState", _soundToggle->isOn() ? 1 : 0);
}

void SettingsPopup::SetMusic(bool) {
    SoundPlayer::PlaySoundFx("Click");
    if (_musicToggle) Prefs::SetInt("MusicState", _musicToggle->isOn() ? 1 : 0);
}

void WinPopup::Initialize(const RewardInGame& reward) {
    _reward = reward;
    UpdateScore(reward.coinsCount);
    // The timed close starts after the text is filled, and only when _needExitTime is set.
    if (_needExitTime) StartTimedClose();
}

void WinPopup::UpdateScore(int amount) {
    if (_cointsCount) _cointsCount->text = std::to_string(amount);
}

void LicensePopup::OpenURL() {
    SoundPlayer::PlaySoundFx("Click");
    Device::OpenURL(URL);
}

void LicensePopup::Accept() {
    SoundPlayer::PlaySoundFx("Click");
    Prefs::SetInt("LicenseAccept", 1);  // stored before the close starts the loading
    Close();
}

void LicensePopup::Exit() { Application::Quit(); }

// A snapshot of the keys held when the popup starts; later changes to the count do not alter it.
void ChestPopup::OnStart() { startKeysCount = Economy::KeysCount(); }

void Popup_Step_Complete::Initialize(Callback endAction, int stageNumber) {
    SoundPlayer::PlaySoundFx("StepPopup");
    // At most one of the three texts shows; a stage number outside 1 to 3 hides them all.
    if (text1) text1->SetActive(stageNumber == 1);
    if (text2) text2->SetActive(stageNumber == 2);
    if (text3) text3->SetActive(stageNumber == 3);
    EndAction = std::move(endAction);
    // Icons are counted from 0, so stage 2 with three icons turns on 0 and 1 and turns off 2.
    for (size_t i = 0; i < stagesIco.size(); ++i) stagesIco[i].SetActive(static_cast<int>(i) < stageNumber, nullptr);
}

void Popup_Step_Complete::Click() {
    SoundPlayer::PlaySoundFx("Click");
    // The action is optional and runs before the popup is told to close.
    if (EndAction) EndAction();
    Close();
}

void FailWindow::Initialize() {
    if (_stage) _stage->text = "Level: " + std::to_string(GlobalParameters::LevelNumber());
}

void FailWindow::RestartLevel() {
    SoundPlayer::PlaySoundFx("Click");
    Deactivate();
}

void WInWindow::Initialize(const RewardInGame& reward) {
    Reward = reward;
    if (CointsCount) CointsCount->text = std::to_string(reward.coinsCount);
}

void StartGameButton::OnEnable() {
    if (_button) _click = _button->onClick.AddListener([this] { StartGame(); });
}

void StartGameButton::StartGame() {
    if (_rootProvider) _rootProvider->Disable();
    GameLogic::Instance->States().TrySetNextState();
    SoundPlayer::PlaySoundFx("Click");
}

}  // namespace game
