#include "exports/appending_document.h"

bool AppendingDocument::Create(const std::string& path, const std::string& head,
                               const std::string& tail, std::string& error) {
    usable_ =
        file_.Create(path, error) && file_.WriteAt(0, head + tail, error) && file_.Sync(error);
    tail_ = tail;
    end_ = head.size();
    return usable_;
}

bool AppendingDocument::Append(const std::string& entry, std::string& error) {
    if (!usable_) {
        error = "the export file is not open";
        return false;
    }
    // After a failed write the file's end is unknown: no later entry may go after it.
    usable_ = file_.WriteAt(end_, entry + tail_, error) && file_.Sync(error);
    if (usable_) end_ += entry.size();
    return usable_;
}
