/*
 * Publishes and removes the symbolic link that leads to the pty. Publish records the path and
 * target only when it succeeds. Remove, which the destructor also calls, uses those recorded
 * values to delete the link only while it still points at that target.
 */
#include "tools/vizedo-box/PublishedLink.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace box {

bool CPublishedLink::Publish(const std::string& path, const std::string& target,
                             std::string* error)
{
    std::error_code ec;
    const fs::path link(path);
    // Only a missing path or an existing symbolic link may be replaced; a file or folder at that
    // path stops the publish.
    if (fs::exists(fs::symlink_status(link, ec)) && !fs::is_symlink(fs::symlink_status(link, ec))) {
        *error = path + " exists and is not a symbolic link; it is left alone";
        return false;
    }
    if (link.has_parent_path())
        fs::create_directories(link.parent_path(), ec);
    // A link of our own beside it, renamed over the old one: no moment without a link.
    const fs::path temp = path + ".box-" + std::to_string(getpid());
    fs::remove(temp, ec);
    fs::create_symlink(target, temp, ec);
    if (!ec)
        fs::rename(temp, link, ec);
    if (ec) {
        *error = "cannot publish " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    m_path = path;
    m_target = target;
    return true;
}

void CPublishedLink::Remove()
{
    if (m_path.empty())
        return;
    std::error_code ec;
    // A link that another run has pointed elsewhere, or one that cannot be read, is left in place.
    // The recorded path is cleared in every case, so a second call does nothing.
    if (fs::read_symlink(m_path, ec) == m_target && !ec)
        fs::remove(m_path, ec);
    m_path.clear();
}

}  // namespace box
