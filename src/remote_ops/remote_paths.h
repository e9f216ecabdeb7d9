#pragma once
// Pure rules for the remote paths that the create, rename and delete commands form. Texts are
// GB18030; remote paths always use "/".

#include <string>
#include <string_view>

namespace lumaro::remote_ops {

// False for a name that must never be joined onto a directory to form a path to delete or to
// walk into: empty, "." or "..", or holding "/". Such a name would name the directory itself,
// its parent or something elsewhere. (Listings drop these already; this is the last check.)
bool isJoinableRemoteName(std::string_view name);

// `directory` + "/" + `name`, with no "/" doubled at the join ("/" + "a" → "/a").
std::string joinRemotePath(std::string_view directory, std::string_view name);

// Where a rename's new name lands: `typed` itself when it starts with "/", else `typed`
// resolved against the server's current directory `current`. Empty when that cannot be told
// (a relative name and an unknown current directory).
std::string renameTargetPath(std::string_view current, std::string_view typed);

// The path with every run of "/" made one and a trailing "/" dropped ("/" stays "/"), so that
// two spellings of one path compare equal.
std::string collapseSlashes(std::string_view path);

// A path split at its last "/" into the directory that holds it and its last part:
// "/pub/a.txt" → {"/pub", "a.txt"}, "/a" → {"/", "a"}, "a" → {"", "a"}.
struct RemoteParentAndName {
    std::string directory;
    std::string name;
};
RemoteParentAndName splitRemotePath(std::string_view path);

}  // namespace lumaro::remote_ops
