#pragma once
// One linked GL program. Sources are written for GLSL 3.30 core; for OpenGL ES the
// `#version` line is swapped for ES 3.00 with its precision lines, so one source serves both.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace tt {

class GLShader {
public:
    /// Compiles and links; null with one error line (naming the shader and quoting the
    /// driver's log) when either fails. Needs a current GL context.
    static std::unique_ptr<GLShader> Create(const std::string& name, const char* vertexSource,
                                            const char* fragmentSource, bool gles);
    ~GLShader();
    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;

    /// The source as compiled for the given API (the `#version` swap).
    static std::string ForApi(const char* source, bool gles);

    void Use() const;
    /// Location of a uniform (-1 when the program has none of that name).
    int Uniform(const char* name);
    uint32_t program() const { return program_; }
    const std::string& name() const { return name_; }

private:
    GLShader(std::string name, uint32_t program) : name_(std::move(name)), program_(program) {}
    std::string name_;
    uint32_t program_ = 0;
    std::unordered_map<std::string, int> uniforms_;
};

}  // namespace tt
