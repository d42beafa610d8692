#include "pluginlibrary.h"

#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace headline {
namespace {

#ifdef _WIN32
constexpr const char* pluginfilename = "headline.dll";

std::string lasterrortext() {
    char text[512] = {};
    const DWORD code = GetLastError();
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   sizeof text, nullptr);
    std::string reason(text, n);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == ' ')) reason.pop_back();
    return reason.empty() ? "error " + std::to_string(code) : reason;
}

void* openlibrary(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) error = lasterrortext();
    return reinterpret_cast<void*>(module);
}
void* findsymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closelibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string executablepath() {
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
}
#else
constexpr const char* pluginfilename = "headline.so";

void* openlibrary(const std::string& path, std::string& error) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "unknown error";
    }
    return handle;
}
void* findsymbol(void* handle, const char* name) { return dlsym(handle, name); }
void closelibrary(void* handle) { dlclose(handle); }
std::string executablepath() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
    return n > 0 && static_cast<std::size_t>(n) < sizeof path ? std::string(path, static_cast<std::size_t>(n))
                                                               : std::string();
}
#endif

template <typename F>
bool resolve(void* handle, const char* name, F& into, std::string& error) {
    void* symbol = findsymbol(handle, name);
    if (symbol == nullptr) {
        error = std::string("no export named ") + name;
        return false;
    }
    into = reinterpret_cast<F>(symbol);
    return true;
}

}  // namespace

std::unique_ptr<pluginlibrary> pluginlibrary::open(const std::string& path, std::string& error) {
    void* handle = openlibrary(path, error);
    if (handle == nullptr) return nullptr;
    std::unique_ptr<pluginlibrary> library(new pluginlibrary(handle));
    pluginapi& api = library->api_;
    if (!resolve(handle, "getversion", api.getversion, error) || !resolve(handle, "load", api.load, error) ||
        !resolve(handle, "unload", api.unload, error) || !resolve(handle, "execute", api.execute, error))
        return nullptr;
    return library;
}

pluginlibrary::~pluginlibrary() { closelibrary(handle_); }

std::string defaultpluginpath() {
    const std::string self = executablepath();
    const auto slash = self.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string(".") : self.substr(0, slash);
    return folder + "/" + pluginfilename;
}

}  // namespace headline
