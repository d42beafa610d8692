// Loading the plug-in as a host does: by path, resolving the four exports by
// name. The platform's loader calls stay in pluginlibrary.cpp.
#ifndef HEADLINE_HOST_PLUGINLIBRARY_H
#define HEADLINE_HOST_PLUGINLIBRARY_H

#include <memory>
#include <string>

#include "headline.h"

namespace headline {

struct pluginapi {
    decltype(&::getversion) getversion = nullptr;
    decltype(&::load) load = nullptr;
    decltype(&::unload) unload = nullptr;
    decltype(&::execute) execute = nullptr;
};

class pluginlibrary {
public:
    // Null with `error` set (the loader's reason, or the missing export).
    static std::unique_ptr<pluginlibrary> open(const std::string& path, std::string& error);
    ~pluginlibrary();
    pluginlibrary(const pluginlibrary&) = delete;
    pluginlibrary& operator=(const pluginlibrary&) = delete;

    const pluginapi& api() const { return api_; }

private:
    explicit pluginlibrary(void* handle) : handle_(handle) {}
    void* handle_;
    pluginapi api_;
};

// headline.dll or headline.so in the folder of the running executable.
std::string defaultpluginpath();

}  // namespace headline

#endif
