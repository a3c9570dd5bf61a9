/*
 * Passes RGBA8 pixels to and from PNG files through stb, reporting failure by a false return and
 * optional text.
 */
#include "engine/render/ImageIO.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace engine {

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error) {
    if (width <= 0 || height <= 0 || !rgba) {
        if (error) *error = "Nothing to write to " + path;
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        if (error) *error = "Could not write the image " + path + " (is the folder there and writable?)";
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string* error) {
    int channels = 0;
    // stb keeps this setting per thread, so a flip left on by other code would otherwise return
    // the bottom row first.
    stbi_set_flip_vertically_on_load_thread(0);
    stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        if (error) *error = "Could not load the image " + path + ": " + stbi_failure_reason();
        return false;
    }
    // Widening width first makes the product size_t, so a large image's byte count does not
    // overflow int.
    rgba.assign(data, data + static_cast<size_t>(width) * height * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace engine
