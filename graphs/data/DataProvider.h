#pragma once

// The roots of the graph data providers. A record owns its providers; a provider that uses
// its record registers itself in the record's user list (CDynRec) as an IRecUser.

// Every graph data provider. The kinds: 0 N-trend series, flags and the polar base, 1 time
// lines, 2 spectrum lines, 3 order lines, 5 orbits, 6 images, 7 recording values, 8
// fault-source results, 9 filtered orbits, 10 polar series, 11 polar plot of one order, 12
// circular display of a time record, 13 octave spectra, 14 density lines.
class IDataProvider {
public:
    virtual ~IDataProvider() = default;
    virtual int GetKind() { return 0; }
};

// A provider that uses a record.
class IRecUser {
public:
    virtual ~IRecUser() = default;
};
