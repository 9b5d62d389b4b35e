// The folder where the box keeps what it received, one file a download. Without a folder
// the box keeps nothing and only reports.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace box {

class CBoxStore {
public:
    explicit CBoxStore(std::string folder) : m_folder(std::move(folder)) {}

    // Creates the folder when missing; false with `error` when that fails.
    bool Prepare(std::string* error) const;

    // Replaces FOLDER/name with `data` in one step; `name` must be a plain file name. True
    // when there is no folder.
    bool Keep(const std::string& name, const std::vector<std::uint8_t>& data,
              std::string* error) const;

private:
    std::string m_folder;
};

}  // namespace box
