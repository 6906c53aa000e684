#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>

namespace pleq {

// SHA-256 (FIPS 180-4), the digest of the archive's chain: the same digest as
// any implementation gives, computed with the processor's SHA instructions
// where it has them (each run's record is some 20 KB to hash, and the import
// of a folder hashes thousands of them).
class Sha256
{
public:
    enum class Instructions { Best, Portable }; // Portable: plain C++ on any processor (the tests take both)

    explicit Sha256(Instructions instructions = Instructions::Best);
    void addData(QByteArrayView data);
    QByteArray result(); // the 32 bytes of the digest; nothing may be added after it
    static QByteArray hash(QByteArrayView data);

private:
    void compress(const unsigned char* blocks, qsizetype count);

    std::uint32_t m_state[8];
    unsigned char m_buffer[64];
    qsizetype m_buffered = 0;
    std::uint64_t m_length = 0; // bytes added
    bool m_shaInstructions = false;
};

} // namespace pleq
