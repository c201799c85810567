// SPDX-License-Identifier: MIT
// A real scaling result as a map: the example animal study is processed and scaled, its items laid out,
// coloured and clustered by class. With OLM_SHOW_MAP set the map stays on screen until its window closes.
#include "MapFixture.h"

#include "core/uPilesorts.h"
#include "core/utmat.h"
#include "network/uGraphUtils.h"

namespace {

TEST(MapShowcase, ExampleStudyScalesIntoAClusteredMap)
{
    TPilesortsObject data;
    ASSERT_EQ(data.LoadFromFile(ExampleDataPath("animals.txt")).code(), 0);
    ASSERT_EQ(data.CheckIntegrity().code(), 0);
    ASSERT_EQ(data.Process().code(), 0);
    tsmat config;
    long double stress = 0;
    long double iterations = 0;
    ASSERT_TRUE(RunMDS2D(data.ItemMatrix, true, config, stress, iterations));
    timat pixels;
    ASSERT_TRUE(ScaleCoordinatesToRect(config, TGraphRect{40, 30, 560, 370}, pixels));

    auto model = std::make_shared<TCustomGraphModel>();
    TDGraphDisplay display(nullptr, model, std::make_shared<TKorvantaNodeDrawer>(),
                           std::make_shared<TKorvantaClusterDrawer>());
    display.resize(640, 420);
    ASSERT_TRUE(BuildGraphFromCoordinates(*model, *display.GetUndoModel(), pixels, data.Items));
    display.SetSubjects(&data.Items);
    display.LabelsFromAttribute("name");
    TCategoryList colors = {
        {"mammal", 0x000000C0}, {"bird", 0x00C08000}, {"fish", 0x00008000}, {"reptile", 0x00008080}};
    display.ColorByAttribute("class", colors);
    const QStringList groups = data.Items.IndexesToIDs(data.Items.GroupByValue("class"));
    display.SetClusters(groups, QStringLiteral("clMaroon\r\nclNavy\r\nclGreen\r\nclOlive\r\nclPurple"));

    // Every item is a node inside the map, every class a cluster, and similar animals lie together.
    ASSERT_EQ(model->Count(), 20);
    EXPECT_EQ(model->GetClusterCount(), groups.size());
    for (int node = 0; node < model->Count(); ++node) {
        EXPECT_TRUE(QRect(0, 0, 640, 420).contains(model->GetNode(node)->GetPosition()));
    }
    const auto distance = [&](const QString& a, const QString& b) {
        const QPoint d = model->GetNode(model->FindByID(a))->GetPosition() -
                         model->GetNode(model->FindByID(b))->GetPosition();
        return std::hypot(d.x(), d.y());
    };
    EXPECT_LT(distance("dog", "cat"), distance("dog", "trout"));
    EXPECT_LT(distance("eagle", "owl"), distance("eagle", "pig"));
    EXPECT_EQ(model->GetNode(model->FindByID("dog"))->GetLabel(), QStringLiteral("Dog"));

    if (qEnvironmentVariableIsSet("OLM_SHOW_MAP")) {
        display.setWindowTitle(data.Title.section(QLatin1Char('\n'), 0, 0));
        display.show();
        QApplication::exec();
    }
}

} // namespace
