#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct evp_md_ctx_st;

namespace brindle {

// A SHA-256 taken piece by piece, as a download arrives.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView bytes);
    QByteArray result(); // 32 bytes; once

private:
    evp_md_ctx_st *m_context;
};

} // namespace brindle
