// Read buffer of the gridded-topography import: up to a fixed number of (x, y, z) records.
// The capacity is a limit the reader checks, not memory taken up front.
#pragma once

#include <cstddef>
#include <vector>

struct CTopographyRecord {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class CTopographyBuffer
{
public:
    static constexpr size_t kDefaultCapacity = 10000;

    explicit CTopographyBuffer(size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}

    size_t Capacity() const { return m_capacity; }
    size_t Size() const { return m_records.size(); }
    bool Full() const { return m_records.size() >= m_capacity; }
    // False, with nothing stored, when the buffer is full.
    bool Append(float x, float y, float z);
    void Clear() { m_records.clear(); }
    const CTopographyRecord& operator[](size_t i) const { return m_records[i]; }
    CTopographyRecord& operator[](size_t i) { return m_records[i]; }
    const std::vector<CTopographyRecord>& Records() const { return m_records; }

private:
    size_t m_capacity;
    std::vector<CTopographyRecord> m_records;
};
