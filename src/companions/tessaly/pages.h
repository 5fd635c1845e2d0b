#pragma once

/// Each fills one page of the dialog.
namespace velkarn::tessaly {

class Page;

void AddAlgorithmOptions(Page& page);
void AddFileOptions(Page& page);
void AddFolderOptions(Page& page);
void AddKeyOptions(Page& page);
void AddShreddingOptions(Page& page);
void AddUploadOptions(Page& page);
void AddProgramOptions(Page& page);

} // namespace velkarn::tessaly
