// The device libraries' entry points for the simulation-only slice (engine_sim),
// which links no window system, GPU, sound or font-configuration library.
//
// The device files of the engine compile once and are linked either with the
// real libraries or with this file. Here the devices are never there:
// - No window or GL context is ever made (MakeWindowBackend refuses), so
//   GraphicsDevice stays unavailable and every GL call behind it is
//   unreachable. The GL entry points are therefore empty: a call would be a
//   fault in the availability checks and crashes at once instead of drawing
//   nothing quietly.
// - The sound device does not open (alcOpenDevice gives no device), so runs
//   are silent, as headless runs are anyway.
// - Fonts are not looked up at all (Font::FindSystem answers nothing,
//   quietly): nothing is drawn, and nothing the game decides depends on text.
// A new GL, OpenAL or fontconfig call in a device file shows up as an
// undefined reference when vornik-sim links: add it here.
#include <AL/al.h>
#include <AL/alc.h>
#include <epoxy/gl.h>
#include <fontconfig/fontconfig.h>

#include <stdexcept>

#include "engine/platform/WindowBackend.h"

namespace Engine {

// GameRun::Setup comes here for a windowed run, and for a headless one given --screenshot or
// --offscreen; --headless alone makes a HeadlessBackend and never calls this. The options go
// unread because no choice of them could help. The throw leaves Setup before the Application
// exists, and GameRun::Main turns it into the message on stderr and exit code 1, then calls
// Shutdown to undo what Setup had already opened.
std::unique_ptr<FrameBackend> MakeWindowBackend(const SdlBackendOptions&) {
    throw std::runtime_error(
        "this program has no window, GPU or sound device: run it with --headless, without --screenshot or --offscreen");
}

// Lets code ask at run time which of the two was linked, this file or the real device libraries.
// It has to stay in the same file as the stubs, so that the answer cannot disagree with what the
// linker picked.
bool DeviceLayerLinked() { return false; }

}  // namespace Engine

// The names below are the libraries' own.
// NOLINTBEGIN

void (EPOXY_CALLSPEC *epoxy_glActiveTexture)(GLenum texture) = nullptr;
// The epoxy header turns each gl name into a macro for a function pointer variable with the epoxy_
// prefix, so glAttachShader(p, s) is a call through this variable. That is why these are variables
// and not functions. Each type must repeat the header's declaration exactly, calling convention
// included, or the definition conflicts with it and does not compile.
void (EPOXY_CALLSPEC *epoxy_glAttachShader)(GLuint program, GLuint shader) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBindAttribLocation)(GLuint program, GLuint index, const GLchar * name) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBindBuffer)(GLenum target, GLuint buffer) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBindFramebuffer)(GLenum target, GLuint framebuffer) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBindTexture)(GLenum target, GLuint texture) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBindVertexArray)(GLuint array) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBlendFunc)(GLenum sfactor, GLenum dfactor) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBlendFuncSeparate)(GLenum sfactorRGB, GLenum dfactorRGB, GLenum sfactorAlpha, GLenum dfactorAlpha) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBlitFramebuffer)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1, GLint dstY1, GLbitfield mask, GLenum filter) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBufferData)(GLenum target, GLsizeiptr size, const void * data, GLenum usage) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glBufferSubData)(GLenum target, GLintptr offset, GLsizeiptr size, const void * data) = nullptr;
// A do-nothing function would have to make up a status here, and a caller could act on it. A null
// pointer needs no such answer; the same goes for the other entry points that return a value, such
// as glCreateShader and glGetUniformLocation.
GLenum (EPOXY_CALLSPEC *epoxy_glCheckFramebufferStatus)(GLenum target) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glClear)(GLbitfield mask) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glClearColor)(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glClearDepth)(GLdouble depth) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glColorMask)(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glCompileShader)(GLuint shader) = nullptr;
GLuint (EPOXY_CALLSPEC *epoxy_glCreateProgram)(void) = nullptr;
GLuint (EPOXY_CALLSPEC *epoxy_glCreateShader)(GLenum type) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glCullFace)(GLenum mode) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDeleteBuffers)(GLsizei n, const GLuint * buffers) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDeleteFramebuffers)(GLsizei n, const GLuint * framebuffers) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDeleteProgram)(GLuint program) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDeleteShader)(GLuint shader) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDeleteTextures)(GLsizei n, const GLuint * textures) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDeleteVertexArrays)(GLsizei n, const GLuint * arrays) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDepthFunc)(GLenum func) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDepthMask)(GLboolean flag) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDisable)(GLenum cap) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glDrawElements)(GLenum mode, GLsizei count, GLenum type, const void * indices) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glEnable)(GLenum cap) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glEnableVertexAttribArray)(GLuint index) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glFramebufferTexture2D)(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glFrontFace)(GLenum mode) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGenBuffers)(GLsizei n, GLuint * buffers) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGenFramebuffers)(GLsizei n, GLuint * framebuffers) = nullptr;
// The real call writes n names through the pointer. A silent stub would leave the caller's array
// as it was, and those values would then be used as texture names.
void (EPOXY_CALLSPEC *epoxy_glGenTextures)(GLsizei n, GLuint * textures) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGenVertexArrays)(GLsizei n, GLuint * arrays) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGenerateMipmap)(GLenum target) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGetActiveUniform)(GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type, GLchar * name) = nullptr;
// This and the other glGet calls with an output pointer hand their result back only through it, so
// a quiet stub would leave the caller reading a variable nobody had set.
void (EPOXY_CALLSPEC *epoxy_glGetIntegerv)(GLenum pname, GLint * data) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGetProgramInfoLog)(GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGetProgramiv)(GLuint program, GLenum pname, GLint * params) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGetShaderInfoLog)(GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGetShaderiv)(GLuint shader, GLenum pname, GLint * params) = nullptr;
GLint (EPOXY_CALLSPEC *epoxy_glGetUniformLocation)(GLuint program, const GLchar * name) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGetUniformfv)(GLuint program, GLint location, GLfloat * params) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glGetUniformiv)(GLuint program, GLint location, GLint * params) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glLinkProgram)(GLuint program) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glPixelStorei)(GLenum pname, GLint param) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void * pixels) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glScissor)(GLint x, GLint y, GLsizei width, GLsizei height) = nullptr;
// The constness of the string parameter is part of the pointer's type: an array of const pointers
// to const text. Dropping either const makes this a different type from the header's.
void (EPOXY_CALLSPEC *epoxy_glShaderSource)(GLuint shader, GLsizei count, const GLchar *const* string, const GLint * length) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glTexImage2D)(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format, GLenum type, const void * pixels) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glTexParameteri)(GLenum target, GLenum pname, GLint param) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glTexParameteriv)(GLenum target, GLenum pname, const GLint * params) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glTexSubImage2D)(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format, GLenum type, const void * pixels) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniform1f)(GLint location, GLfloat v0) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniform1i)(GLint location, GLint v0) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniform2fv)(GLint location, GLsizei count, const GLfloat * value) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniform3f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniform3fv)(GLint location, GLsizei count, const GLfloat * value) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniform4f)(GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniform4fv)(GLint location, GLsizei count, const GLfloat * value) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniformMatrix3fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat * value) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUniformMatrix4fv)(GLint location, GLsizei count, GLboolean transpose, const GLfloat * value) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glUseProgram)(GLuint program) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glVertexAttribPointer)(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void * pointer) = nullptr;
void (EPOXY_CALLSPEC *epoxy_glViewport)(GLint x, GLint y, GLsizei width, GLsizei height) = nullptr;

extern "C" {

// OpenAL's header declares ordinary functions, not pointers, so these need bodies. Unlike the GL
// entries they can be called without crashing: they do nothing and return. C linkage gives them
// the unmangled names that the device files refer to.
void AL_APIENTRY alBufferData(ALuint, ALenum, const ALvoid *, ALsizei, ALsizei) {}
void AL_APIENTRY alDeleteBuffers(ALsizei, const ALuint *) {}
void AL_APIENTRY alDeleteSources(ALsizei, const ALuint *) {}
void AL_APIENTRY alDistanceModel(ALenum) {}
// Nothing is written to the array, so the caller's names keep whatever values they had before the
// call. The same holds for alGenSources.
void AL_APIENTRY alGenBuffers(ALsizei, ALuint *) {}
void AL_APIENTRY alGenSources(ALsizei, ALuint *) {}
// 0 is AL_NO_ERROR, so a check after any of these calls finds no error. Missing sound is therefore
// reported by alcOpenDevice, not here.
ALenum AL_APIENTRY alGetError() { return 0; }
void* AL_APIENTRY alGetProcAddress(const ALchar *) { return nullptr; }
// The output is left untouched, here and in alGetSourcei: a caller sees the value its variable
// held before, not a source's state.
void AL_APIENTRY alGetSourcef(ALuint, ALenum, ALfloat *) {}
void AL_APIENTRY alGetSourcei(ALuint, ALenum, ALint *) {}
void AL_APIENTRY alListener3f(ALenum, ALfloat, ALfloat, ALfloat) {}
void AL_APIENTRY alListenerf(ALenum, ALfloat) {}
void AL_APIENTRY alListenerfv(ALenum, const ALfloat *) {}
void AL_APIENTRY alSource3f(ALuint, ALenum, ALfloat, ALfloat, ALfloat) {}
void AL_APIENTRY alSourcePause(ALuint) {}
void AL_APIENTRY alSourcePlay(ALuint) {}
void AL_APIENTRY alSourceStop(ALuint) {}
void AL_APIENTRY alSourcef(ALuint, ALenum, ALfloat) {}
void AL_APIENTRY alSourcei(ALuint, ALenum, ALint) {}
// 0 is ALC_FALSE, which the real library also returns when it is given something that is not an
// open device. No device is ever handed out here, so there is none to close.
ALCboolean ALC_APIENTRY alcCloseDevice(ALCdevice *) { return 0; }
// Null is the library's own sign of failure, and it fits the missing device: a context can only be
// made on an open one.
ALCcontext* ALC_APIENTRY alcCreateContext(ALCdevice *, const ALCint*) { return nullptr; }
void ALC_APIENTRY alcDestroyContext(ALCcontext *) {}
const ALCchar* ALC_APIENTRY alcGetString(ALCdevice *, ALCenum) { return nullptr; }
ALCvoid* ALC_APIENTRY alcGetProcAddress(ALCdevice *, const ALCchar *) { return nullptr; }
// ALC_FALSE for every name, so code that asks before using an extension takes its path without it
// and has no need of alcGetProcAddress, which would give null.
ALCboolean ALC_APIENTRY alcIsExtensionPresent(ALCdevice *, const ALCchar *) { return 0; }
ALCboolean ALC_APIENTRY alcMakeContextCurrent(ALCcontext *) { return 0; }
// The answer the rest of the sound stubs hang on. Null is what the real call gives when a device
// cannot be opened, so callers meet an ordinary failure they must handle anyway, as on a machine
// without a sound card.
ALCdevice* ALC_APIENTRY alcOpenDevice(const ALCchar *) { return nullptr; }

// FcFalse is fontconfig's answer for a failed addition, which is true here: no character set
// exists to add to, since FcCharSetCreate gives null.
FcBool FcCharSetAddChar(FcCharSet *, FcChar32) { return FcFalse; }
FcCharSet* FcCharSetCreate() { return nullptr; }
// Has nothing to free, as FcCharSetCreate never allocates. The two belong together: if one ever
// makes a real object, the other must release it.
void FcCharSetDestroy(FcCharSet *) {}
FcBool FcCharSetHasChar(const FcCharSet *, FcChar32) { return FcFalse; }
FcBool FcConfigSubstitute(FcConfig *, FcPattern *, FcMatchKind) { return FcFalse; }
void FcDefaultSubstitute(FcPattern *) {}
void FcFini() {}
// Null means no font was found. The FcResult output is not written, so only the returned pointer
// tells the outcome.
FcPattern * FcFontMatch(FcConfig *, FcPattern *, FcResult *) { return nullptr; }
// The one fontconfig stub that reports success. Starting the library works, and the lack of fonts
// shows up in the later calls, from FcPatternCreate and FcFontMatch.
FcBool FcInit() { return FcTrue; }
FcBool FcPatternAddBool(FcPattern *, const char *, FcBool) { return FcFalse; }
FcBool FcPatternAddCharSet(FcPattern *, const char *, const FcCharSet *) { return FcFalse; }
FcBool FcPatternAddString(FcPattern *, const char *, const FcChar8 *) { return FcFalse; }
FcPattern * FcPatternCreate() { return nullptr; }
void FcPatternDestroy(FcPattern *) {}
// FcResultNoMatch says the pattern has no such property, and the output pointer stays unwritten,
// in all three getters. A caller may read the output only after FcResultMatch, which none of them
// returns.
FcResult FcPatternGetCharSet(const FcPattern *, const char *, int, FcCharSet **) { return FcResultNoMatch; }
FcResult FcPatternGetInteger(const FcPattern *, const char *, int, int *) { return FcResultNoMatch; }
FcResult FcPatternGetString(const FcPattern *, const char *, int, FcChar8 **) { return FcResultNoMatch; }
// Follows strcmp's convention, where 0 means equal. The constant 1 makes any two names differ,
// even identical ones: "Arial" against "arial" gives 0 in the real library and 1 here, so no
// family name is ever taken for the one asked for.
int FcStrCmpIgnoreCase(const FcChar8 *, const FcChar8 *) { return 1; }

}  // extern "C"

// NOLINTEND
