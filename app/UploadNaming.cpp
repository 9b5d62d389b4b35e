/*
 * Names received uploads. The announced name is reduced to a plain entry, and the folder is probed
 * for that name or the first free numbered form of it. The temporary receive file is then renamed
 * to that target. If the rename fails, the data go to a numbered temporary name, or stay in place
 * if that fails too. Y-Modem data arrive in tmp_upload.wcs. After that, SaveUpload follows a good
 * transfer and DiscardUpload a failed one, and UnnamedUploadMessage reports any problem SaveUpload
 * returned.
 */
#include "app/UploadNaming.h"

#include "platform/File.h"

#include <array>
#include <cerrno>
#include <cstring>

std::string JoinUploadPath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

std::string WithBinExtension(const std::string& path)
{
    static constexpr std::array<const char*, 3> kForms = {".bin", ".BIN", ".Bin"};
    for (const char* form : kForms) {
        std::string::size_type at = path.find(form);
        // A suffix counts only when its first occurrence ends the path: "x.bin" is kept, while "x"
        // becomes "x.bin" and "x.bIn" becomes "x.bIn.bin".
        if (at != std::string::npos && at + 4 == path.size())
            return path;
    }
    return path + ".bin";
}

std::string UploadEntryName(const std::string& announced)
{
    // For example, "a/b\\c.bin" gives "c.bin", and a name ending in a separator gives an empty
    // name.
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
    // The split is at the last dot: "a.b.c" with n 2 gives "a.b(2).c".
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
    // Each try checks the file system, so a full folder costs up to 1000 existence checks.
    for (int n = 1; n <= UPLOAD_NUMBER_LIMIT; ++n) {
        std::string candidate = NumberedName(name, n);
        if (!UploadFileExists(folder, candidate))
            return JoinUploadPath(folder, candidate);
    }
    return {};
}

std::string ExpectedUploadPath(const std::string& folder, const std::string& announced)
{
    const std::string name = UploadEntryName(announced);
    if (name.empty())
        return {};
    // Passing the already-reduced name is harmless, because reducing it again leaves it unchanged.
    const std::string target = ChooseUploadTarget(folder, name);
    return target.empty() ? JoinUploadPath(folder, name) : target;
}

namespace {

// Why ChooseUploadTarget found no name.
std::string NoTargetReason(const std::string& announced)
{
    const std::string name = UploadEntryName(announced);
    if (name.empty())
        return "the box announced no usable file name";
    // For example, "x.bin" gives "x(1).bin to x(999).bin are all taken".
    return NumberedName(name, 1) + " to " + NumberedName(name, UPLOAD_NUMBER_LIMIT) +
           " are all taken";
}

// Moves the data out of the temporary file's way, to the first free numbered form of its name;
// the temporary file's own path when none could be taken.
std::string KeepUpload(const std::string& folder, const std::string& source)
{
    for (int n = 1; n <= UPLOAD_NUMBER_LIMIT; ++n) {
        const std::string kept = JoinUploadPath(folder, NumberedName(UPLOAD_TEMP_NAME, n));
        if (platform::RenameFile(source.c_str(), kept.c_str()))
            return kept;
        // Only an EEXIST failure moves on to the next number. Any other error stops the search,
        // and the data stay in the temporary file.
        if (errno != EEXIST)
            break;
    }
    return source;
}

}  // namespace

SavedUpload SaveUpload(const std::string& folder, const std::string& announced)
{
    const std::string source = JoinUploadPath(folder, UPLOAD_TEMP_NAME);
    const std::string target = ChooseUploadTarget(folder, announced);
    std::string problem;
    if (target.empty())
        problem = NoTargetReason(announced);
    else if (platform::RenameFile(source.c_str(), target.c_str()))
        return {target, {}};
    else
        problem = std::string(std::strerror(errno));
    return {KeepUpload(folder, source), problem};
}

std::string UnnamedUploadMessage(const std::string& announced, const SavedUpload& saved)
{
    std::string text = "The upload could not be named \"" + announced + "\": " + saved.problem +
                       ".\nThe data are in " + saved.path + ".";
    // The overwrite warning appears only when the data are still in the temporary file itself, not
    // in a numbered copy.
    if (saved.path.ends_with("/" + std::string(UPLOAD_TEMP_NAME)))
        text += "\nMove it before the next upload, which overwrites it.";
    return text;
}

bool DiscardUpload(const std::string& folder)
{
    return platform::DeleteFile(JoinUploadPath(folder, UPLOAD_TEMP_NAME).c_str());
}
