#pragma once
// A linked GL ES program (internal to engine/render).
#include <cstdint>
#include <string>

namespace engine {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure `error` holds the program's name and the driver's log.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error);
    uint32_t Id() const { return _program; }
    void Release();
    // -1 when the shader has no such uniform (or the compiler dropped it as unused).
    int Location(const char* uniform) const;
    // Binds a sampler uniform to a texture unit once (programs keep it).
    void SetSampler(const char* uniform, int unit) const;

private:
    uint32_t _program = 0;
    uint32_t _generation = 0;
};

}  // namespace engine
