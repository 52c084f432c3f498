// Writing and reading a parameter node of 40 items (ints, doubles, texts) and a list of 200
// such nodes, against a baseline that only formats the same values with QString::number
// and copies the text: the serialiser's cost above the bare value conversions.
#include "core/XmlItemVect.h"
#include "core/XmlNode.h"

#include <benchmark/benchmark.h>

namespace {

// Item names made once, as literals in a real class would be.
const QString& Name(const char* prefix, int i) {
    static QString names[3][15];
    // The static's initialiser fills the table at the first call; later calls only look names up.
    static const bool made = [] {
        const char* prefixes[] = {"IntValue", "DoubleValue", "Text"};
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 15; ++j)
                names[k][j] = QString::fromLatin1(prefixes[k]) + QString::number(j);
        return true;
    }();
    (void)made;
    // Only the prefix's first letter counts, so Name("T", 3) gives "Text3". i must stay below 15.
    const int k = prefix[0] == 'I' ? 0 : prefix[0] == 'D' ? 1 : 2;
    return names[k][i];
}

class Params : public XML_Node {
public:
    // Inside this constructor the virtual call reaches the version in Params, whose arrays already
    // exist by then.
    Params() : XML_Node(QStringLiteral("XmlParams")) { DeclareItems(); }
    void DeclareItems() override {
        for (int i = 0; i < 15; ++i) {
            ints[i] = i * 1000 + 7;
            // The item gets the address of a member, so it is tied to this object. Size and
            // converter pair must fit the member's type: 4 for int32_t, 8 for double, 0 for a
            // text.
            AddItem(Name("I", i), &ints[i], 4, XmlIntToText, XmlTextToInt);
        }
        for (int i = 0; i < 15; ++i) {
            doubles[i] = i * 0.37;
            AddItem(Name("D", i), &doubles[i], 8, XmlDoubleToText, XmlTextToDouble);
        }
        for (int i = 0; i < 10; ++i) {
            texts[i] = QStringLiteral("text value number %1").arg(i);
            AddItem(Name("T", i), &texts[i], 0, XmlStringToText, XmlTextToString);
        }
    }
    int32_t ints[15];
    double doubles[15];
    QString texts[10];
};

class ParamsList : public XML_Node {
public:
    ParamsList() : XML_Node(QStringLiteral("ParamsList")) {
        AddItem(QStringLiteral("list"), &list, 0, XmlItemVectToText, XmlItemVectFromText<Params>);
        // 200 nodes of 40 items make 8,000 values in the list's text.
        for (int i = 0; i < 200; ++i)
            list.Add(new Params);
    }
    XML_ItemVect<Params> list;
};

QString Baseline(const Params& p) {
    QString s;
    for (int v : p.ints)
        s += QString::number(v);
    // 17 significant digits are enough to restore a double exactly.
    for (double v : p.doubles)
        s += QString::number(v, 'g', 17);
    for (const QString& t : p.texts)
        s += t;
    return s;
}

void BM_Baseline_NumberTexts(benchmark::State& state) {
    Params p;
    for (auto _ : state)
        benchmark::DoNotOptimize(Baseline(p));
}
BENCHMARK(BM_Baseline_NumberTexts);

void BM_Baseline_CopyText(benchmark::State& state) {
    const QString text = Params().ToText();
    for (auto _ : state) {
        // Built from pointer and length to force a real copy; copying the QString itself would
        // only share its data.
        QString copy(text.constData(), text.size());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_Baseline_CopyText);

void BM_NodeToText(benchmark::State& state) {
    Params p;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.ToText());
}
BENCHMARK(BM_NodeToText);

// The text comes from the same node, so each pass writes back the values already there.
void BM_NodeFromText(benchmark::State& state) {
    Params p;
    const QString text = p.ToText();
    for (auto _ : state)
        p.FromText(text);
}
BENCHMARK(BM_NodeFromText);

// Times the declaring of 40 items, with the formatting of ten texts and the node's destruction.
void BM_NodeConstruct(benchmark::State& state) {
    for (auto _ : state) {
        Params p;
        benchmark::DoNotOptimize(&p);
    }
}
BENCHMARK(BM_NodeConstruct);

void BM_ListFromText(benchmark::State& state) {
    ParamsList l;
    const QString text = l.ToText();
    for (auto _ : state)
        l.FromText(text);
    // QString holds UTF-16, so each character unit counts as two bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}
BENCHMARK(BM_ListFromText)->Unit(benchmark::kMillisecond);

} // namespace
