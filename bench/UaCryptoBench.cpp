// 16 MiB of messages in 8 KiB chunks protected and checked with the Basic256Sha256
// SignAndEncrypt chunk cipher, against Mbed TLS's own AES-256-CBC and HMAC-SHA256 over the
// same bytes, both ways, in the same run.
#include "bench/BenchTiming.h"
#include "online/opcua/ua/UaSecurity.h"

#include <benchmark/benchmark.h>
#include <mbedtls/aes.h>
#include <mbedtls/md.h>

#include <cstring>
#include <random>

namespace {

// 16 MiB in steps of 8 KiB gives 2,048 chunks.
constexpr size_t kTotal = 16u << 20;
constexpr size_t kChunk = 8192;
constexpr size_t kHeader = 16; // message header and token id

// The generator has a fixed seed, so each run works on the same bytes.
std::vector<QByteArray> Chunks() {
    std::mt19937 rng(3);
    const size_t body = ua::SymmetricCipher::MaxBody(kChunk, kHeader, true);
    std::vector<QByteArray> out;
    for (size_t done = 0; done < kTotal; done += kChunk) {
        // MaxBody gives the largest body that still fits a chunk once padding and signature are
        // added. The 8 bytes beside it leave room for the OPC UA sequence header.
        QByteArray c(qsizetype(kHeader + 8 + body), '\0');
        std::memcpy(c.data(), "MSGC", 4);
        // Starts behind the header, so the message type stays and the rest of the header remains
        // zero.
        for (qsizetype i = kHeader; i < c.size(); ++i)
            c[i] = char(rng());
        out.push_back(c);
    }
    return out;
}

void BM_ChunkCipherVsMbedTls(benchmark::State& state) {
    const std::vector<QByteArray> chunks = Chunks();
    const ua::SymmetricKeys keys = ua::SymmetricKeys::Derive(QByteArray(32, '\x01'), QByteArray(32, '\x02'));
    // Both ciphers get the same keys, so the receiver can check what the sender has protected.
    ua::SymmetricCipher sender(keys), receiver(keys);

    mbedtls_aes_context enc, dec;
    mbedtls_aes_init(&enc);
    mbedtls_aes_init(&dec);
    mbedtls_aes_setkey_enc(&enc, reinterpret_cast<const unsigned char*>(keys.encryptingKey.constData()), 256);
    mbedtls_aes_setkey_dec(&dec, reinterpret_cast<const unsigned char*>(keys.encryptingKey.constData()), 256);
    mbedtls_md_context_t hmac;
    mbedtls_md_init(&hmac);
    // The last argument asks for HMAC. The key is set once below, and each hmac_reset then starts
    // a new message with that key.
    mbedtls_md_setup(&hmac, mbedtls_md_info_from_type(MBEDTLS_MD_SHA256), 1);
    mbedtls_md_hmac_starts(&hmac, reinterpret_cast<const unsigned char*>(keys.signingKey.constData()), 32);
    // The baseline's buffers: the same bytes, already padded to whole blocks.
    std::vector<std::vector<unsigned char>> plain;
    for (const QByteArray& c : chunks) {
        QByteArray p = c;
        // Protect works in place and lengthens p by padding and signature, which gives the
        // baseline buffers their final size.
        sender.Protect(p, kHeader, true);
        plain.emplace_back(p.begin(), p.end());
    }

    std::vector<double> ours, baseline;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (const QByteArray& c : chunks) {
            QByteArray m = c;
            sender.Protect(m, kHeader, true);
            size_t end = 0;
            if (!receiver.Check(m, kHeader, true, end))
                state.SkipWithError("a chunk did not check");
            benchmark::DoNotOptimize(end);
        }
        auto t1 = std::chrono::steady_clock::now();
        // Taken by value on purpose: our side also works on a fresh copy of each chunk, so both
        // times include the copying.
        for (std::vector<unsigned char> b : plain) {
            unsigned char mac[32], iv[16];
            // The last 32 bytes are the place of the SHA-256 signature, which does not sign
            // itself.
            const size_t signedEnd = b.size() - 32;
            mbedtls_md_hmac_reset(&hmac);
            mbedtls_md_hmac_update(&hmac, b.data(), signedEnd);
            mbedtls_md_hmac_finish(&hmac, mac);
            // The CBC call overwrites iv as it goes, so it has to be loaded again before
            // decrypting.
            std::memcpy(iv, keys.iv.constData(), 16);
            // The header stays in clear text. What follows it must be a multiple of 16 bytes,
            // which the padding has seen to.
            mbedtls_aes_crypt_cbc(&enc, MBEDTLS_AES_ENCRYPT, b.size() - kHeader, iv, b.data() + kHeader,
                                  b.data() + kHeader);
            std::memcpy(iv, keys.iv.constData(), 16);
            mbedtls_aes_crypt_cbc(&dec, MBEDTLS_AES_DECRYPT, b.size() - kHeader, iv, b.data() + kHeader,
                                  b.data() + kHeader);
            // The second MAC is the receiver's share of the work, computed over the decrypted
            // bytes.
            mbedtls_md_hmac_reset(&hmac);
            mbedtls_md_hmac_update(&hmac, b.data(), signedEnd);
            mbedtls_md_hmac_finish(&hmac, mac);
            benchmark::DoNotOptimize(mac);
        }
        auto t2 = std::chrono::steady_clock::now();
        ours.push_back(benchtime::Seconds(t0, t1));
        baseline.push_back(benchtime::Seconds(t1, t2));
    }
    state.counters["ratio_to_mbedtls"] = benchtime::Median(ours) / benchtime::Median(baseline);
    mbedtls_aes_free(&enc);
    mbedtls_aes_free(&dec);
    mbedtls_md_free(&hmac);
}
BENCHMARK(BM_ChunkCipherVsMbedTls)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace
