#pragma once

// The converted lines, written into one buffer of our own: a line is a
// couple of dozen small pieces, and each is a bounds check and a copy here
// (appended to a QByteArray one by one they took a third of the run's
// instructions).
// The buffer is made once, larger than the flush threshold by far more than
// a line's worth; a piece that still does not fit (a line near the longest
// allowed) grows it. Internal to the conversion engines.

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace vardof::convert {

class OutputBuffer
{
public:
    explicit OutputBuffer(size_t capacity) { grow(capacity); }

    void append(const char *data, size_t size)
    {
        // An empty piece may come without storage at all.
        if (size == 0)
            return;
        if (m_size + size > m_capacity)
            grow(m_size + size);
        std::memcpy(m_data.get() + m_size, data, size);
        m_size += size;
    }
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
    void append(const char *text) { append(std::string_view(text)); }
    void append(const QByteArray &bytes) { append(bytes.constData(), size_t(bytes.size())); }
    void append(char c)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = c;
    }

    const char *data() const { return m_data.get(); }
    size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    void clear() { m_size = 0; }

private:
    void grow(size_t needed)
    {
        const size_t capacity = std::max(needed, m_capacity * 2);
        std::unique_ptr<char[]> data(new char[capacity]);
        if (m_size > 0)
            std::memcpy(data.get(), m_data.get(), m_size);
        m_data = std::move(data);
        m_capacity = capacity;
    }

    std::unique_ptr<char[]> m_data;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

} // namespace vardof::convert
