#include "stream_table.h"

#include <algorithm>

namespace tavrel::lame_enc {

HBE_STREAM StreamTable::Add(std::unique_ptr<EncoderStream> stream) {
    const HBE_STREAM handle = m_next++;
    m_open.emplace(handle, std::move(stream));
    return handle;
}

EncoderStream* StreamTable::Find(HBE_STREAM handle) {
    const auto found = m_open.find(handle);
    return found == m_open.end() ? nullptr : found->second.get();
}

bool StreamTable::Close(HBE_STREAM handle) {
    const auto found = m_open.find(handle);
    if (found == m_open.end()) {
        return false;
    }
    if (!found->second->tagFrame.empty()) {
        if (m_waiting.size() == kWaitingTags) {
            m_waiting.pop_front();
        }
        m_waiting.emplace_back(handle, std::move(found->second->tagFrame));
    }
    m_open.erase(found);
    return true;
}

const TagFrame* StreamTable::FindTag(HBE_STREAM handle) {
    if (EncoderStream* stream = Find(handle)) {
        return stream->tagFrame.empty() ? nullptr : &stream->tagFrame;
    }
    const auto waiting =
        std::find_if(m_waiting.begin(), m_waiting.end(),
                     [handle](const auto& entry) { return entry.first == handle; });
    return waiting == m_waiting.end() ? nullptr : &waiting->second;
}

void StreamTable::DropTag(HBE_STREAM handle) {
    if (EncoderStream* stream = Find(handle)) {
        stream->tagFrame.clear();
        stream->tagFrame.shrink_to_fit();
        return;
    }
    std::erase_if(m_waiting, [handle](const auto& entry) { return entry.first == handle; });
}

}  // namespace tavrel::lame_enc
