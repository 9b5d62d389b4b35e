// Where received uploads go: the ".bin" rule for an X-Modem target, and the final name of a
// Y-Modem upload that arrives in a temporary file and is named after what the box announced.
#pragma once

#include <string>

// The file a Y-Modem upload is received into, inside the chosen folder.
inline constexpr const char* UPLOAD_TEMP_NAME = "tmp_upload.wcs";

// Numbered copies tried before giving up: name(1).ext .. name(999).ext.
inline constexpr int UPLOAD_NUMBER_LIMIT = 999;

// folder + '/' + name. A folder ending in '/' gives two in a row, which the system accepts.
std::string JoinUploadPath(const std::string& folder, const std::string& name);

// The X-Modem target the user chose: kept when the first occurrence of ".bin", ".BIN" or
// ".Bin" (each looked for in turn, case-sensitive) starts 4 characters before the end, else
// ".bin" appended.
std::string WithBinExtension(const std::string& path);

// The box's announced name reduced to a plain entry of the chosen folder: only the part after
// the last '/' or '\' counts; "." and ".." give an empty name. The box is not trusted to place
// files outside the folder.
std::string UploadEntryName(const std::string& announced);

// True when any entry of that name exists in the folder: a file, a folder or a link (even a
// dangling one) all count as taken. Names are matched literally, never as patterns.
bool UploadFileExists(const std::string& folder, const std::string& name);

// "%s(%d).%s" of the part before the last '.', n and the part after it; a name without '.'
// has an empty stem, so "dump" gives "(1).dump".
std::string NumberedName(const std::string& name, int n);

// folder/name when no entry has that name, else folder/NumberedName(name, n) for the first
// free n in 1..999; empty when all are taken or the announced name is unusable.
std::string ChooseUploadTarget(const std::string& folder, const std::string& announced);

// Where the upload announced as `announced` is expected to be stored, for showing while it
// arrives: ChooseUploadTarget's path, or folder/name when every numbered name is taken; empty
// for an unusable name. SaveUpload says where it was stored in the end.
std::string ExpectedUploadPath(const std::string& folder, const std::string& announced);

// Where a good upload's data are once it has been saved.
struct SavedUpload {
    std::string path;      // the file that holds the data
    std::string problem;   // empty when they took the announced name; else why they could not
};

// After a good upload: renames folder/tmp_upload.wcs to ChooseUploadTarget's path. When no
// name is free or the rename fails, the data move to the first free tmp_upload(N).wcs, which
// no later upload writes (it only ever truncates tmp_upload.wcs itself); should that fail too,
// they stay in tmp_upload.wcs. `problem` then says why the name could not be taken.
SavedUpload SaveUpload(const std::string& folder, const std::string& announced);

// What the user is told when the data did not take the announced name: the name, why not,
// and the file that holds the data (with a warning when that is still the temporary file).
std::string UnnamedUploadMessage(const std::string& announced, const SavedUpload& saved);

// After a failed or stopped upload: deletes folder/tmp_upload.wcs. False when it could not.
bool DiscardUpload(const std::string& folder);
