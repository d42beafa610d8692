// The sample host's errors (pluginhost.h), which it tells as data, in the
// catalog's words.
#ifndef HEADLINE_MESSAGES_HOSTMESSAGES_H
#define HEADLINE_MESSAGES_HOSTMESSAGES_H

#include <string>

#include "pluginhost.h"

namespace headline {

std::string describehosterror(const headlinehost::hosterror& error);

// The system's words for its error: `text` where it has some, else its
// number, else "unknown error".
std::string describesystemerror(const std::string& text, unsigned long code);

}  // namespace headline

#endif
