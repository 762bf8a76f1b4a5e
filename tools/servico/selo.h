#pragma once

#include <QByteArray>

// AES-256-GCM as the service's stand-ins seal what they keep or send: the
// 16-byte tag after the sealed bytes. `selar` false opens; `ok` says whether
// it worked (a wrong key or a changed byte fails the tag).
QByteArray gcm(bool selar, const QByteArray &k, const QByteArray &nonce, const QByteArray &entrada, bool *ok);
