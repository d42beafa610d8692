#include "hostmessages.h"

#include "messages.h"

namespace headline {
namespace {

std::string describeblock(const headlinehost::hosterror& e) {
    switch (e.block) {
    case headlinehost::blockfault::lengthpastblock:
        return say(msg::lengthpastblock, {std::to_string(e.length), std::to_string(e.blocksize)});
    case headlinehost::blockfault::locked: return say(msg::lockedblock);
    case headlinehost::blockfault::nozerobyte: return say(msg::nozerobyte, {std::to_string(e.length)});
    case headlinehost::blockfault::none: break;
    }
    return say(msg::unknownerror);
}

}  // namespace

std::string describesystemerror(const std::string& text, unsigned long code) {
    if (!text.empty()) return text;
    return code != 0 ? say(msg::systemerror, {std::to_string(code)}) : say(msg::unknownerror);
}

std::string describehosterror(const headlinehost::hosterror& e) {
    using headlinehost::hostfault;
    switch (e.fault) {
    case hostfault::cannotload: return say(msg::cannotload, {e.path, describesystemerror(e.text, e.code)});
    case hostfault::noexport: return say(msg::noexport, {e.path, e.text});
    case hostfault::wrongversion: return say(msg::wrongversion, {e.path, e.text, HEADLINE_INTERFACE_VERSION});
    case hostfault::notloaded: return say(msg::notloaded);
    case hostfault::noversion: return say(msg::noversion, {e.path});
    case hostfault::badversion: return say(msg::badversion, {e.path, describeblock(e)});
    case hostfault::emptyversion: return say(msg::emptyversion, {e.path});
    case hostfault::lockedversion: return say(msg::lockedversion, {e.path});
    case hostfault::nomemory: return say(msg::nomemory);
    case hostfault::pluginfailed: return say(msg::pluginfailed);
    case hostfault::pathback:
        return say(msg::pathback, {e.path, std::to_string(e.was), std::to_string(e.length)});
    case hostfault::noblock: return say(msg::noblock, {e.path});
    case hostfault::badtext: return say(msg::badtext, {e.path, describeblock(e)});
    case hostfault::none: break;
    }
    return say(msg::unknownerror);
}

}  // namespace headline
