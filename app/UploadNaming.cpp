#include "app/UploadNaming.h"

#include "platform/File.h"

#include <array>

std::string JoinUploadPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

std::string WithBinExtension(const std::string& path)
{
    static constexpr std::array<const char*, 3> kForms = {".bin", ".BIN", ".Bin"};
    for (const char* form : kForms) {
        std::string::size_type at = path.find(form);
        if (at != std::string::npos && at + 4 == path.size())
            return path;
    }
    return path + ".bin";
}

std::string UploadEntryName(const std::string& announced)
{
    std::string::size_type cut = announced.find_last_of("/\\");
    std::string name = cut == std::string::npos ? announced : announced.substr(cut + 1);
    if (name == "." || name == "..")
        return {};
    return name;
}

bool UploadFileExists(const std::string& folder, const std::string& name)
{
    return platform::PathExists(JoinUploadPath(folder, name));
}

std::string NumberedName(const std::string& name, int n)
{
    std::string::size_type dot = name.rfind('.');
    std::string stem = dot == std::string::npos ? std::string() : name.substr(0, dot);
    std::string extension = dot == std::string::npos ? name : name.substr(dot + 1);
    return stem + "(" + std::to_string(n) + ")." + extension;
}

std::string ChooseUploadTarget(const std::string& folder, const std::string& announced)
{
    std::string name = UploadEntryName(announced);
    if (name.empty())
        return {};
    if (!UploadFileExists(folder, name))
        return JoinUploadPath(folder, name);
    for (int n = 1; n <= UPLOAD_NUMBER_LIMIT; ++n) {
        std::string candidate = NumberedName(name, n);
        if (!UploadFileExists(folder, candidate))
            return JoinUploadPath(folder, candidate);
    }
    return {};
}

std::string SaveUpload(const std::string& folder, const std::string& announced)
{
    std::string target = ChooseUploadTarget(folder, announced);
    if (target.empty())
        return {};
    std::string source = JoinUploadPath(folder, UPLOAD_TEMP_NAME);
    if (!platform::RenameFile(source.c_str(), target.c_str()))
        return {};
    return target;
}

bool DiscardUpload(const std::string& folder)
{
    return platform::DeleteFile(JoinUploadPath(folder, UPLOAD_TEMP_NAME).c_str());
}
