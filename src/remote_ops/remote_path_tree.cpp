#include "remote_ops/remote_path_tree.h"

#include <algorithm>

namespace lumaro::remote_ops {

// A child's name follows its parent's path after a "/", unless that path is a root text that
// already ends with one ("/" itself), as joinRemotePath does.
bool RemotePathTree::slashAfter(const Node& node) {
    return node.parent != kNoParent || node.text.empty() || node.text.back() != '/';
}

RemotePathTree::Id RemotePathTree::addRoot(std::string path, Kind kind) {
    const auto size = static_cast<std::uint32_t>(path.size());
    m_nodes.push_back({std::move(path), kNoParent, size, false, kind});
    return static_cast<Id>(m_nodes.size() - 1);
}

RemotePathTree::Id RemotePathTree::addChild(Id parent, std::string name, bool isLink, Kind kind) {
    const Node& above = m_nodes[parent];
    const auto size =
        static_cast<std::uint32_t>(above.pathSize + (slashAfter(above) ? 1 : 0) + name.size());
    m_nodes.push_back({std::move(name), parent, size, isLink, kind});
    return static_cast<Id>(m_nodes.size() - 1);
}

std::size_t RemotePathTree::pathSize(Id id) const {
    return m_nodes[id].pathSize;
}

// Filled from the end: each name goes just before its child's, the "/" between them too.
std::string RemotePathTree::path(Id id) const {
    std::string out(m_nodes[id].pathSize, '/');
    std::size_t end = out.size();
    for (Id at = id;; at = m_nodes[at].parent) {
        const Node& node = m_nodes[at];
        end -= node.text.size();
        std::copy(node.text.begin(), node.text.end(), out.begin() + static_cast<long>(end));
        if (node.parent == kNoParent) {
            break;
        }
        end -= slashAfter(m_nodes[node.parent]) ? 1 : 0;  // the "/" already stands there
    }
    return out;
}

}  // namespace lumaro::remote_ops
