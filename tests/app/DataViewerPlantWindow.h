#pragma once

// The sample plant's window with the Data Viewer's page makers registered, as the program
// registers them at its start, and a layout file written into the test's folder.
#include "SamplePlantWindow.h"

#include "dataviewer/layout/DvTab.h"
#include "graphs/tabs/PageFactories.h"

#include <QFile>

namespace sampleplant {

// A layout named "Board" with one text.
inline constexpr const char* kBoardLayout = R"({"type": "layout", "name": "Board", "version": "0.2",
        "content": [{"class": "graph_text", "text": "Pumps"}]})";

class DataViewerPlantTest : public SamplePlantWindowTest {
protected:
    void SetUp() override {
        RegisterDataViewerPages();
        SamplePlantWindowTest::SetUp();
    }
    void TearDown() override {
        SamplePlantWindowTest::TearDown();
        SetLayoutPageFactory({});
    }
    // The text as "board.json" of the test's folder; its path.
    QString WriteLayout(const QByteArray& text) {
        const QString path = m_folder.file(QStringLiteral("board.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
};

} // namespace sampleplant
