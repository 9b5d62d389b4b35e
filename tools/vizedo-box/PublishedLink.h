// A symbolic link through which the PC finds the box's pty. It replaces a stale link left by
// an earlier run, never anything else, and on removal deletes the link only while it still
// points at this run's pty.
#pragma once

#include <string>

namespace box {

class CPublishedLink {
public:
    CPublishedLink() = default;
    ~CPublishedLink() { Remove(); }
    CPublishedLink(const CPublishedLink&) = delete;
    CPublishedLink& operator=(const CPublishedLink&) = delete;

    // Makes `path` a link to `target` in one step, creating its folder; false with `error`.
    bool Publish(const std::string& path, const std::string& target, std::string* error);
    void Remove();

private:
    std::string m_path;
    std::string m_target;
};

}  // namespace box
