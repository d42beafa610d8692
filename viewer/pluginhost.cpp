#include "pluginhost.h"

#include <cstring>

namespace headlineview {
namespace {

// The system's words for the last error, as Windows shows them.
std::string lasterrortext() {
    const DWORD code = GetLastError();
    char text[512] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '.')) --n;
    return n > 0 ? std::string(text, n) : "error " + std::to_string(code);
}

// A new block holding `text` without a zero byte, as execute takes a path.
HGLOBAL newblock(const std::string& text) {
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

// Function pointers come from GetProcAddress as FARPROC.
template <typename function>
function findexport(HMODULE module, const char* name) {
    return reinterpret_cast<function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool pluginhost::open(const std::string& path, std::string& error) {
    close();
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = "cannot load the plug-in " + path + ": " + lasterrortext();
        return false;
    }
    getversion_ = findexport<getversionfunc>(module, "getversion");
    load_ = findexport<loadfunc>(module, "load");
    unload_ = findexport<unloadfunc>(module, "unload");
    execute_ = findexport<executefunc>(module, "execute");
    if (getversion_ == nullptr || load_ == nullptr || unload_ == nullptr || execute_ == nullptr) {
        error = "the plug-in " + path + " lacks an export of the four (getversion, load, unload, execute)";
        FreeLibrary(module);
        return false;
    }
    headlineint length = 0;
    HGLOBAL block = getversion_(&length);
    std::string version;
    if (block != nullptr) {
        // A length the block cannot hold is a plug-in of another kind: read
        // no further than the block goes.
        const std::size_t size = GlobalSize(block);
        const std::size_t claimed = length > 0 ? static_cast<std::size_t>(length) : 0;
        if (const auto* text = static_cast<const char*>(GlobalLock(block))) {
            version.assign(text, claimed < size ? claimed : size);
            GlobalUnlock(block);
        }
        GlobalFree(block);
    }
    if (version != expectedversion) {
        error = "the plug-in " + path + " serves \"" + version + "\", not " + expectedversion;
        FreeLibrary(module);
        return false;
    }
    module_ = module;
    version_ = version;
    // load takes the block it is given; a host may announce itself by name.
    load_(newblock("headlineview"));
    return true;
}

void pluginhost::close() {
    if (module_ == nullptr) return;
    unload_();
    FreeLibrary(module_);
    module_ = nullptr;
    version_.clear();
}

HGLOBAL pluginhost::convert(const std::string& listpath, headlineint& length) {
    if (module_ == nullptr) return nullptr;
    HGLOBAL path = newblock(listpath);
    if (path == nullptr) return nullptr;
    length = static_cast<headlineint>(listpath.size());
    HGLOBAL result = execute_(path, &length);
    // On failure the path block comes back, still the host's.
    if (result == path) {
        GlobalFree(path);
        return nullptr;
    }
    return result;
}

std::string pluginbesideprogram() {
    char path[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder = n > 0 && n < sizeof path ? std::string(path, n) : std::string();
    const auto slash = folder.find_last_of("\\/");
    folder.erase(slash == std::string::npos ? 0 : slash + 1);
    return folder + "headline.dll";
}

}  // namespace headlineview
