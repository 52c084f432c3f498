#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

// The rows of one table by owner id (a cell's), read in one pass and kept while the file stays
// as it was: no other connection's commit since (data_version), no change of this
// connection's own (its total changes).
template <class Row> struct KeptRows {
    int32_t dataVersion = 0;
    int64_t ownChanges = 0;
    bool read = false;
    // A pass gave up (more rows than are kept): owners are looked up one by one from then on,
    // through the owner's index, instead of a pass that gives up again at every stretch.
    bool givenUp = false;
    std::unordered_map<int32_t, std::vector<Row>> byOwner;
};

// The owner's rows from the kept ones when the file's stamp is theirs. The first lookup of an
// unchanged stretch goes to the file by itself (false); the next one reads the whole table
// with readAll, which returns false to give up (the caller then asks the file, as it does for
// every lookup after).
template <class Row, class ReadAll>
bool FindKeptRows(std::shared_ptr<KeptRows<Row>>& kept, std::mutex& lock, int32_t version, int64_t changes,
                  int32_t owner, std::vector<Row>& rows, ReadAll&& readAll) {
    std::lock_guard<std::mutex> guard(lock);
    KeptRows<Row>* k = kept.get();
    if (!k || k->dataVersion != version || k->ownChanges != changes) {
        const bool givenUp = k && k->givenUp;
        kept = std::make_shared<KeptRows<Row>>();
        kept->dataVersion = version;
        kept->ownChanges = changes;
        kept->givenUp = givenUp;
        return false;
    }
    if (k->givenUp)
        return false;
    if (!k->read) {
        if (!readAll(k->byOwner)) {
            k->byOwner.clear();
            k->givenUp = true;
            return false;
        }
        k->read = true;
    }
    const auto found = k->byOwner.find(owner);
    rows = found != k->byOwner.end() ? found->second : std::vector<Row>();
    return true;
}
