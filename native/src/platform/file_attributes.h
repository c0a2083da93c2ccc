#pragma once
// The extended attributes a file carries beside its bytes: names a file
// manager stores ("user.*"), the access control list ("system.posix_acl_access"),
// security labels. A save that replaces a file by a new one gives the new one
// the same set, so that nothing the old file carried is lost.
#include <string>

namespace tavro::platform {

// Makes the extended attributes of the open file `to` the same as those of
// the file at `from` (links followed): each of from's is set on `to`, and any
// `to` has beyond them (one inherited from its folder, say) is removed.
// Answers 0, or the error number of the first attribute that could not be
// set or removed; `to` may then hold some of them. A file system without
// extended attributes has none to copy.
int copy_attributes(const std::string& from, int to);

}  // namespace tavro::platform
