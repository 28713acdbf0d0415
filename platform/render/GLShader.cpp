/*
 * Builds a linked GL program from a vertex and a fragment source, using the same text for desktop
 * GL and ES. Create passes each source through ForApi, compiles both and links them; a failing
 * step logs the driver's message, releases what was made so far and returns null. The resulting
 * object owns the program and deletes it on destruction, so creation, use and destruction all need
 * the GL context current.
 */
#include "platform/render/GLShader.h"

#include <epoxy/gl.h>

#include <cstring>

#include "platform/core/Log.h"

namespace tt {
namespace {

constexpr const char* DESKTOP_VERSION = "#version 330 core\n";
// GLSL ES fragment shaders have no default precision for float or sampler2DShadow, so these lines
// must accompany the version line, which has to stay first.
constexpr const char* ES_HEADER =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2DShadow;\n"
    "precision mediump sampler2D;\n"
    "precision mediump samplerCube;\n";

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating null and is 0 without a log; the minimum of 1
    // keeps a valid empty string for strlen.
    std::string text(static_cast<size_t>(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, text.data())
            : glGetShaderInfoLog(object, length, nullptr, text.data());
    text.resize(std::strlen(text.c_str()));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text)
        if (c == '\n') c = ' ';  // one log line
    return text.empty() ? "no log" : text;
}

GLuint Compile(const std::string& name, GLenum stage, const std::string& source) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log::Error("shader {} ({} stage) failed to compile: {}", name,
                   stage == GL_VERTEX_SHADER ? "vertex" : "fragment", InfoLog(s, false));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

std::string GLShader::ForApi(const char* source, bool gles) {
    std::string s = source;
    // Searching back from position 0 tests the prefix only; a source with any other first line
    // passes through unchanged, even for ES.
    if (gles && s.rfind(DESKTOP_VERSION, 0) == 0) s.replace(0, std::strlen(DESKTOP_VERSION), ES_HEADER);
    return s;
}

std::unique_ptr<GLShader> GLShader::Create(const std::string& name, const char* vertexSource,
                                           const char* fragmentSource, bool gles) {
    GLuint vs = Compile(name, GL_VERTEX_SHADER, ForApi(vertexSource, gles));
    if (!vs) return nullptr;
    GLuint fs = Compile(name, GL_FRAGMENT_SHADER, ForApi(fragmentSource, gles));
    if (!fs) {
        glDeleteShader(vs);
        return nullptr;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only flagged here and freed with the program, so the link failure path
    // deletes just the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        log::Error("shader {} failed to link: {}", name, InfoLog(p, true));
        glDeleteProgram(p);
        return nullptr;
    }
    return std::unique_ptr<GLShader>(new GLShader(name, p));
}

GLShader::~GLShader() {
    if (program_) glDeleteProgram(program_);
}

void GLShader::Use() const { glUseProgram(program_); }

int GLShader::Uniform(const char* n) {
    auto it = uniforms_.find(n);
    if (it != uniforms_.end()) return it->second;
    int loc = glGetUniformLocation(program_, n);
    // A missing uniform's -1 is cached too, sparing repeated driver queries; glUniform calls
    // silently ignore that location.
    uniforms_.emplace(n, loc);
    return loc;
}

}  // namespace tt
