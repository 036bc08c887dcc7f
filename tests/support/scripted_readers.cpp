/*
 * Lets a test script the reader listings and the connection results. SetReaders and
 * SetListingFails set a standing listing, QueueListing adds one-off listings ahead of it, and
 * SetToken marks which readers hold a token. List and Connect may run on other threads; they read
 * this state under one mutex and count their calls in atomics outside it.
 */
#include "tests/support/scripted_readers.h"

void ScriptedReaders::SetReaders(const Texts& names) {
    std::lock_guard<std::mutex> guard(lock_);
    standingResult_ = 0;
    standingText_.clear();
    // Names are joined with no separator: "A" and "B" give "A[E]B[E]".
    for (const std::u16string& name : names) standingText_ += name + u"[E]";
}

void ScriptedReaders::SetListingFails() {
    std::lock_guard<std::mutex> guard(lock_);
    standingResult_ = -1;
    standingText_.clear();
}

void ScriptedReaders::QueueListing(int result, const std::u16string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    queued_.emplace_back(result, text);
}

void ScriptedReaders::SetToken(const std::u16string& reader, bool present) {
    std::lock_guard<std::mutex> guard(lock_);
    tokens_[reader] = present;
}

int ScriptedReaders::List(std::u16string& text) {
    ++listCalls_;
    std::lock_guard<std::mutex> guard(lock_);
    std::pair<int, std::u16string> listing{standingResult_, standingText_};
    if (!queued_.empty()) {
        listing = queued_.front();
        queued_.pop_front();
    }
    // The text is appended rather than replaced, and only on result 0. Each queued listing is used
    // once, after which the standing one applies again.
    if (listing.first == 0) text += listing.second;
    return listing.first;
}

intptr_t ScriptedReaders::Connect(const std::u16string& name) {
    ++connectCalls_;
    std::lock_guard<std::mutex> guard(lock_);
    lastConnected_ = name;
    auto found = tokens_.find(name);
    if (found == tokens_.end() || !found->second) return -1;
    // Handles count up from 1000 and are not reused.
    return nextHandle_++;
}

void ScriptedReaders::Release() {
    ++releaseCalls_;
}

std::u16string ScriptedReaders::LastConnected() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastConnected_;
}
