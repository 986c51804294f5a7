#pragma once

#include "library/downloads/DropboxChooser.h"

#include <QString>
#include <optional>

// Reads a link the user pasted: a Dropbox shared link becomes its direct form (the same file on
// "dl.dropboxusercontent.com", without the "dl" and "raw" switches); any other http or https link
// to one file is taken as it is. The name is the last component of the link's path, decoded.
namespace DropboxLink {

// Nothing when the text is no http(s) link naming a file.
std::optional<DBChooserResult> chooserResultFromLink(const QString &text);

} // namespace DropboxLink
