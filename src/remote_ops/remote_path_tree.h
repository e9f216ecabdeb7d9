#pragma once
// The remote paths a recursive delete collects, kept as a tree of names: each path is its
// parent's path plus one name. A path is spelt out only when it is used, so the memory of a
// collected tree grows with the names the server listed, not with their depth.
//
// Not thread-safe: one delete run owns one tree.

#include <cstdint>
#include <string>
#include <vector>

namespace lumaro::remote_ops {

class RemotePathTree {
public:
    using Id = std::uint32_t;
    static constexpr Id kNoParent = UINT32_MAX;
    // How an entry is told a file or a directory: by the name rule, or by the listing where
    // the name rule cannot tell (names starting with ".").
    enum class Kind : std::uint8_t { ByName, File, Directory };

    // A path given whole (the selected directory); its text is kept as it is.
    Id addRoot(std::string path, Kind kind = Kind::ByName);
    // `parent`'s path + "/" + `name`.
    Id addChild(Id parent, std::string name, bool isLink, Kind kind = Kind::ByName);

    std::string path(Id id) const;
    std::size_t pathSize(Id id) const;  // bytes of path(id), without spelling it out
    bool isLink(Id id) const { return m_nodes[id].isLink; }
    Kind kind(Id id) const { return m_nodes[id].kind; }
    std::size_t size() const { return m_nodes.size(); }

private:
    struct Node {
        std::string text;  // a whole path for a root, else one name
        Id parent = kNoParent;
        std::uint32_t pathSize = 0;
        bool isLink = false;
        Kind kind = Kind::ByName;
    };
    static bool slashAfter(const Node& node);

    std::vector<Node> m_nodes;
};

}  // namespace lumaro::remote_ops
