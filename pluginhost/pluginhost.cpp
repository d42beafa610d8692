#include "pluginhost.h"

#include <cstdint>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace headlinehost {
namespace {

#ifdef _WIN32
void* loadlibrary(const std::string& path, std::string& reason, unsigned long& code) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        code = GetLastError();
        reason = systemerrortext(code, path);
    }
    return module;
}
// GetProcAddress gives every export as a FARPROC.
void* findexport(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}
void freelibrary(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
#else
void* loadlibrary(const std::string& path, std::string& reason, unsigned long&) {
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* text = dlerror();
        reason = text != nullptr ? text : "";
    }
    return module;
}
void* findexport(void* module, const char* name) { return dlsym(module, name); }
void freelibrary(void* module) { dlclose(module); }
#endif

template <typename function>
bool findexport(void* module, const char* name, function& into) {
    into = reinterpret_cast<function>(findexport(module, name));
    return into != nullptr;
}

}  // namespace

bool pluginhost::open(const std::string& path, hosterror& error) {
    close();
    error = hosterror();
    error.path = path;
    void* module = loadlibrary(path, error.text, error.code);
    if (module == nullptr) {
        error.fault = hostfault::cannotload;
        return false;
    }
    const char* missing = !findexport(module, "getversion", exports_.getversion) ? "getversion"
                          : !findexport(module, "load", exports_.load)           ? "load"
                          : !findexport(module, "unload", exports_.unload)       ? "unload"
                          : !findexport(module, "execute", exports_.execute)     ? "execute"
                                                                                 : nullptr;
    if (missing != nullptr) {
        error.fault = hostfault::noexport;
        error.text = missing;
        exports_ = pluginexports();
        freelibrary(module);
        return false;
    }
    module_ = module;
    path_ = path;
    return true;
}

bool pluginhost::start(const std::string& path, const std::string& host, hosterror& error) {
    if (!open(path, error)) return false;
    std::string version;
    if (!askversion(version, error)) {
        close();
        return false;
    }
    if (version != HEADLINE_INTERFACE_VERSION) {
        error.fault = hostfault::wrongversion;
        error.text = escapetext(version);
        close();
        return false;
    }
    version_ = version;
    // load takes the block it is given; a host may announce itself by name.
    exports_.load(newpathblock(host));
    loaded_ = true;
    return true;
}

void pluginhost::close() {
    if (module_ == nullptr) return;
    if (loaded_) exports_.unload();
    freelibrary(module_);
    module_ = nullptr;
    loaded_ = false;
    path_.clear();
    version_.clear();
    exports_ = pluginexports();
}

bool pluginhost::askversion(std::string& version, hosterror& error) const {
    error = hosterror();
    error.path = path_;
    if (module_ == nullptr) {
        error.fault = hostfault::notloaded;
        return false;
    }
    headlineint length = 0;
    HGLOBAL block = exports_.getversion(&length);
    if (block == nullptr) {
        error.fault = hostfault::noversion;
        return false;
    }
    std::size_t n = 0;
    bool read = false;
    if (length == 0) {
        error.fault = hostfault::emptyversion;
    } else if (!textlength(block, length, n, error)) {
        error.fault = hostfault::badversion;
    } else if (const auto* text = static_cast<const char*>(GlobalLock(block))) {
        version.assign(text, n);
        GlobalUnlock(block);
        read = true;
    } else {
        error.fault = hostfault::lockedversion;
    }
    GlobalFree(block);
    return read;
}

convertoutcome pluginhost::convert(const std::string& listpath, textblock& text, hosterror& error) const {
    error = hosterror();
    error.path = path_;
    if (module_ == nullptr) {
        error.fault = hostfault::notloaded;
        return convertoutcome::failed;
    }
    HGLOBAL path = newpathblock(listpath);
    if (path == nullptr) {
        error.fault = hostfault::nomemory;
        return convertoutcome::failed;
    }
    const auto pathlength = static_cast<headlineint>(listpath.size());
    headlineint length = pathlength;
    HGLOBAL result = exports_.execute(path, &length);
    // On failure the path block comes back, still the host's, with the
    // length as it was. A plug-in that frees the path block before it
    // allocates its text can be given the same handle back for it: its
    // text, then, is told from a failure by nothing but the length.
    // Either way the block returned is the host's, and freed here.
    if (result == path) {
        GlobalFree(path);
        if (length != pathlength) {
            error.fault = hostfault::pathback;
            error.was = pathlength;
            error.length = length;
            return convertoutcome::broken;
        }
        error.fault = hostfault::pluginfailed;
        return convertoutcome::failed;
    }
    if (result == nullptr) {
        error.fault = hostfault::noblock;
        return convertoutcome::broken;
    }
    if (!textlength(result, length, text.length, error)) {
        GlobalFree(result);
        error.fault = hostfault::badtext;
        return convertoutcome::broken;
    }
    text.block = result;
    return convertoutcome::converted;
}

#ifdef _WIN32
// The inserts are filled in here, not by FormatMessage, which would stop at
// one that no argument fills. The text is cut as characters: a trail byte
// of the code page may be any of the bytes cut.
std::string systemerrortext(DWORD code, const std::string& insert) {
    char text[512] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                   sizeof text, nullptr);
    std::vector<wchar_t> wide(n);
    const int converted =
        n > 0 ? MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(n), wide.data(), static_cast<int>(n)) : 0;
    wide.resize(converted > 0 ? static_cast<std::size_t>(converted) : 0);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' ||
                             wide.back() == L'.' || wide.back() == L'\x3002' || wide.back() == L'\xFF0E'))
        wide.pop_back();
    if (wide.empty()) return std::string();
    const int count = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    std::string words(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), count, words.data(), size, nullptr, nullptr);
    // '%' and '1' are below 0x40: no double-byte character's trail byte is
    // taken for either.
    for (std::size_t at = 0; (at = words.find("%1", at)) != std::string::npos; at += insert.size())
        words.replace(at, 2, insert);
    return words;
}
#endif

bool probeblock(std::uint64_t bytes) {
    if (bytes > SIZE_MAX) return false;
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(bytes));
    if (block == nullptr) return false;
    GlobalFree(block);
    return true;
}

HGLOBAL newpathblock(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, text.empty() ? 1 : text.size());
    if (block == nullptr) return nullptr;
    void* into = GlobalLock(block);
    if (into == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(into, text.data(), text.size());
    GlobalUnlock(block);
    return block;
}

bool textlength(HGLOBAL block, headlineint length, std::size_t& text, hosterror& error) {
    const SIZE_T size = GlobalSize(block);
    error.length = length;
    error.blocksize = size;
    if (length < 0 || static_cast<SIZE_T>(length) >= size) {
        error.block = blockfault::lengthpastblock;
        return false;
    }
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes == nullptr) {
        error.block = blockfault::locked;
        return false;
    }
    // A host may take the text for a C string: the zero byte must be there.
    const bool ended = bytes[length] == '\0';
    GlobalUnlock(block);
    if (!ended) {
        error.block = blockfault::nozerobyte;
        return false;
    }
    text = static_cast<std::size_t>(length);
    return true;
}

std::string escapetext(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string shown;
    const std::size_t n = text.size() < escapedmost ? text.size() : escapedmost;
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            shown += "\\x";
            shown += digits[byte >> 4];
            shown += digits[byte & 15];
        }
    }
    if (n < text.size()) shown += "...";
    return shown;
}

std::string pluginbesideprogram() {
    const std::string self = programpath();
    return self.substr(0, namestart(self)) + pluginfilename;
}

}  // namespace headlinehost
