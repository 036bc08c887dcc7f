// A file of records (log lines, CSV rows, journal entries) opened for appending: a record lands
// whole or not at all, on disk before the call returns, and never merged into a torn one.
#pragma once

#include <cstdint>
#include <string>

class RecordFile {
  public:
    RecordFile() = default;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    ~RecordFile() { Close(); }

    // Opens the file for appending, creating it when missing: readable and writable by its owner
    // only when ownerOnly (it holds secrets), else as the umask allows. False when it cannot.
    // Other programs may still read and write it meanwhile.
    bool Open(const std::u16string& name, bool ownerOnly);
    // Opens an existing file to look at it only; false when there is none.
    bool OpenExisting(const std::u16string& name);
    bool IsOpen() const;
    // Whether Open created the file.
    bool Created() const { return created_; }
    // The file's size in bytes; -1 when it cannot be told.
    int64_t Size() const;
    // What tells the file apart from every other file of the system while it exists, whatever
    // name it was opened by; empty when it cannot be told.
    std::string Identity() const;
    // The file's whole contents; false when they cannot be read.
    bool ReadAll(std::string& bytes) const;
    // Appends the record; when the file does not end in a line end (a record torn by a crash, or
    // written by another program), CR LF goes first. A write that fails half-way is cut back, so
    // the file never keeps part of a record. Synced to disk before it returns; false on failure.
    bool Append(const std::string& record);
    // Cuts the file back to size bytes, synced; false on failure.
    bool Truncate(int64_t size);
    void Close();

  private:
    bool EndsInLineEnd(int64_t size) const;
    // Up to count bytes from offset into buffer; the count read, -1 on failure.
    int64_t ReadAt(int64_t offset, char* buffer, size_t count) const;
    bool WriteAll(const std::string& bytes);
    bool Sync();

#ifdef _WIN32
    void* handle_ = reinterpret_cast<void*>(intptr_t(-1));
#else
    int fd_ = -1;
#endif
    bool created_ = false;
};

// Removes the file; false when it is still there.
bool RemoveRecordFile(const std::u16string& name);
// Overwrites the text's characters before it goes: for texts that held a secret.
void WipeText(std::string& text);
