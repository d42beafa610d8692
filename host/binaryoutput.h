// Standard output in binary mode, for the headline command: the text and
// the check's report pass byte for byte, with no CR LF translation on
// Windows.
#ifndef HEADLINE_HOST_BINARYOUTPUT_H
#define HEADLINE_HOST_BINARYOUTPUT_H

namespace headline {

void setbinaryoutput();

}  // namespace headline

#endif
