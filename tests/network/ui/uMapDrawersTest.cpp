// SPDX-License-Identifier: MIT
// The drawers and the map routine, seen through pixels: shapes, greys of disabled nodes, opaque labels,
// the frame of a selected label, cluster outlines at their distance, and the cluster colour lines.
#include "MapFixture.h"

#include "network/ui/uMapPixels.h"

namespace {

// TColor keeps red in the low byte, as Red shows. White is the background that RenderScene leaves
// wherever nothing is drawn, which every "outside" check below relies on.
constexpr TColor White = 0x00FFFFFF;
constexpr TColor Black = 0x00000000;
constexpr TColor Red = 0x000000FF;

// The scene holds pointers to this object's own model and drawers. A copy of a Map would therefore
// point into the original, so each test case builds a fresh Map in place.
struct Map
{
    Map()
    {
        scene.Model = &model;
        scene.NodeDrawer = &nodeDrawer;
        scene.ClusterDrawer = &clusterDrawer;
        // The 400 × 300 client rectangle is the rendered area. Node B at (400, 400) in the label
        // test lies outside it, while its moved label falls inside.
        scene.ClientRect = QRect(0, 0, 400, 300);
    }
    // Creates a default node with this label, id and centre and adds it to the model. It returns
    // that node, so setters called on it afterwards change what Render draws.
    IGraphNode& Add(const QString& id, QPoint at, const QString& label = QString())
    {
        auto node = TCustomGraphNode::CreateDefault(label, id, at);
        model.AddNode(node);
        return *node;
    }
    // Paints the whole scene into a new image on each call, so tests call it only after every
    // setter they need.
    QImage Render() { return RenderScene(scene); }

    TCustomGraphModel model;
    TKorvantaNodeDrawer nodeDrawer;
    TKorvantaClusterDrawer clusterDrawer;
    TMapScene scene;
};

TEST(TKorvantaNodeDrawer, ShapesFillTheirBoxAndNothingOutside)
{
    struct Case
    {
        const char* name;
        int shape;
        bool filled;
        QPoint insideOffset; // a point inside the figure, away from the centre
    };
    // Every case uses size 21 at (100, 100), so the box runs from 90 up to 110. The probes at (86,
    // 100) and (100, 112) lie outside every figure. Shape 7 matches no named shape, so nothing is
    // drawn and even the centre stays white.
    const Case cases[] = {
        {"rectangle", Rectangle, true, {-9, -9}},
        {"circle", Circle, true, {6, 6}},
        {"diamond", Diamond, true, {0, -7}},
        {"triangle", Triangle, true, {5, 6}},
        {"inverted triangle", InvTriangle, true, {5, -6}},
        {"ellipse", Ellipse, true, {10, 0}},
        {"unknown shape", 7, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        IGraphNode& node = map.Add("A", QPoint(100, 100));
        node.SetSize(21); // r = 10
        node.SetShape(std::uint8_t(c.shape));
        node.SetColor(Red);
        const QImage image = map.Render();
        // The centre is filled for every known shape; only the unknown one leaves it white.
        EXPECT_EQ(PixelAt(image, 100, 100), c.filled ? Red : White);
        EXPECT_EQ(PixelAt(image, 100 + c.insideOffset.x(), 100 + c.insideOffset.y()), c.filled ? Red : White);
        EXPECT_EQ(PixelAt(image, 100 - 14, 100), White);
        EXPECT_EQ(PixelAt(image, 100, 100 + 12), White);
    }
}

TEST(TKorvantaNodeDrawer, RectangleExcludesRightAndBottomEdgeWithItsOutlineInside)
{
    Map map;
    IGraphNode& node = map.Add("A", QPoint(100, 100));
    node.SetSize(21);
    node.SetShape(Rectangle);
    node.SetColor(Red);
    const QImage image = map.Render();
    // Box (90, 90) to (110, 110): outline on 90 and 109, nothing on 110.
    EXPECT_EQ(PixelAt(image, 90, 100), Black);
    EXPECT_EQ(PixelAt(image, 109, 100), Black);
    EXPECT_EQ(PixelAt(image, 110, 100), White);
    EXPECT_EQ(PixelAt(image, 100, 109), Black);
    EXPECT_EQ(PixelAt(image, 100, 110), White);
}

// Checks that a disabled node ignores its own colour, and that its label covers its box with only
// background and one grey.
TEST(TKorvantaNodeDrawer, DisabledNodesAreGreyAndLabelsAreOpaque)
{
    Map map;
    // Disabled nodes are shown so that the greyed node and its label are drawn for the checks
    // below.
    map.model.SetShowDisabled(true);
    IGraphNode& node = map.Add("A", QPoint(100, 100), "WWWW");
    node.SetSize(21);
    node.SetShape(Rectangle);
    node.SetColor(Red);
    // Disabling overrides the red set above: the fill and outline are expected in the fixed
    // disabled greys.
    node.SetEnabled(false);
    const QImage image = map.Render();
    EXPECT_EQ(PixelAt(image, 100, 100), DisabledNodeFill);
    EXPECT_EQ(PixelAt(image, 90, 100), DisabledNodeOutline);
    const QRect box = LabelBox(node);
    bool greyText = false;
    // Each pixel of the label box must be either background white or label grey, so the label is
    // opaque. At least one grey pixel shows that text was drawn.
    for (int x = box.left(); x <= box.right(); ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const TColor pixel = PixelAt(image, x, y);
            EXPECT_TRUE(pixel == White || pixel == DisabledLabelColor) << x << "," << y;
            greyText = greyText || pixel == DisabledLabelColor;
        }
    }
    EXPECT_TRUE(greyText);
}

TEST(TKorvantaNodeDrawer, LabelHidesOutlinesBeneathAndSelectedLabelIsFramed)
{
    Map map;
    // A with size 40 forms a one-member cluster whose outline is a circle of radius 40 around
    // (150, 150), as the cluster tests confirm.
    IGraphNode& lone = map.Add("A", QPoint(150, 150), "I");
    lone.SetCluster(0);
    lone.SetSize(40);
    // A count of 1 covers cluster index 0, so its ring is drawn.
    map.model.SetClusterCount(1);
    // The cluster ring of radius 40 crosses this label's box.
    IGraphNode& label = map.Add("B", QPoint(400, 400), "MMMMMMMM");
    // The explicit position, flagged as moved, puts B's label at (180, 140), over A's ring,
    // instead of beside B outside the client area.
    label.SetLabelPos(QPoint(180, 140));
    label.SetLabelMoved(true);
    label.SetSelected(true);
    const QImage image = map.Render();
    const QRect box = LabelBox(label);
    // If the box missed the ring pixel, the white check would prove nothing, so the test stops
    // here instead.
    ASSERT_TRUE(box.contains(190, 150));
    EXPECT_EQ(PixelAt(image, 190, 150), White); // ring pixel at (190, 150) is under the label
    // The ring's left point, away from the label, stays black. So the white at (190, 150) comes
    // from the label covering the ring, not from a missing ring.
    EXPECT_EQ(PixelAt(image, 150 - 40, 150), Black);
    // The frame: 2 pixels left and 1 above the label box, closed, grey.
    EXPECT_EQ(PixelAt(image, box.left() - 2, box.top() + 5), SelectedLabelFrame);
    EXPECT_EQ(PixelAt(image, box.left() + 5, box.top() - 1), SelectedLabelFrame);
    EXPECT_EQ(PixelAt(image, box.right() + 2, box.top() + 5), SelectedLabelFrame);
    EXPECT_EQ(PixelAt(image, box.left() + 5, box.bottom() + 1), SelectedLabelFrame);
    // One pixel beyond the frame's left side is background, so the frame is one pixel wide there.
    EXPECT_EQ(PixelAt(image, box.left() - 3, box.top() + 5), White);
}

TEST(TKorvantaClusterDrawer, OutlinesKeepTheirDistanceFromTheMembers)
{
    struct Case
    {
        const char* name;
        std::vector<QPoint> members;
        int size;
        std::vector<QPoint> onOutline;
        std::vector<QPoint> clear;
    };
    // Size 40 puts the outline 40 from the centre; size 11 puts it 15 away. Two members at y = 150
    // give a stadium with straight sides at y = 135 and 165 and ends at x = 85 and 215. A middle
    // member on the same line changes nothing, and coincident members draw no outline.
    const Case cases[] = {
        {"one member of size 40: circle of radius 40",
         {{150, 150}},
         40,
         {{190, 150}, {110, 150}, {150, 110}, {150, 190}},
         {{180, 150}, {120, 150}, {150, 140}}},
        {"one small member: radius 15", {{150, 150}}, 11, {{165, 150}, {135, 150}, {150, 165}}, {{170, 150}}},
        {"two members: stadium",
         {{100, 150}, {200, 150}},
         11,
         {{150, 135}, {150, 165}, {85, 150}, {215, 150}},
         {{150, 150}, {150, 128}, {150, 172}}},
        {"three collinear members: the same stadium",
         {{100, 150}, {150, 150}, {200, 150}},
         11,
         {{125, 135}, {175, 165}, {85, 150}, {215, 150}},
         {{150, 150}, {150, 128}}},
        {"square: rounded corners",
         {{100, 100}, {200, 100}, {200, 200}, {100, 200}},
         11,
         {{150, 85}, {215, 150}, {150, 215}, {85, 150}},
         {{150, 150}, {87, 87}, {213, 213}}},
        {"two coincident members: no outline", {{150, 150}, {150, 150}}, 11, {}, {{165, 150}, {150, 150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map;
        map.scene.NodeDrawer = nullptr; // outlines only
        for (const QPoint& at : c.members) {
            map.Add("n", at).SetCluster(0);
            // The reference from Add is not kept, so the node just added is fetched as the last
            // one by index.
            map.model.GetNode(map.model.Count() - 1)->SetSize(c.size);
        }
        map.model.SetClusterCount(1);
        const QImage image = map.Render();
        for (const QPoint& p : c.onOutline) {
            EXPECT_EQ(PixelAt(image, p.x(), p.y()), Black) << p.x() << "," << p.y();
        }
        for (const QPoint& p : c.clear) {
            EXPECT_EQ(PixelAt(image, p.x(), p.y()), White) << p.x() << "," << p.y();
        }
        // With no outline expected, the corner (0, 0) and the centre (150, 150) must convert to
        // the same monochrome index.
        if (c.onOutline.empty()) {
            EXPECT_EQ(image.convertToFormat(QImage::Format_Mono).pixelIndex(0, 0),
                      image.convertToFormat(QImage::Format_Mono).pixelIndex(150, 150));
        }
    }
}

TEST(TKorvantaClusterDrawer, AnIndexWithoutMembersDrawsNothingAndThePainterIsLeftAlone)
{
    Map map;
    map.Add("A", QPoint(150, 150)).SetCluster(0);
    // A separate white image and a painter with a green 2-pixel pen and a yellow brush let the
    // test see both any drawing and any painter state left behind.
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QPen pen(Qt::green, 2);
    painter.setPen(pen);
    painter.setBrush(Qt::yellow);
    // A is in cluster 0, so index 1 has no members and the image must stay entirely white.
    map.clusterDrawer.Draw(painter, map.model, Black, 1);
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), [] {
        QImage white(200, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        return white;
    }());
    // Drawing cluster 0 and node A with this painter must leave its pen and brush as set above.
    map.clusterDrawer.Draw(painter, map.model, Red, 0);
    map.nodeDrawer.Draw(painter, *map.model.GetNode(0));
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush().color(), QColor(Qt::yellow));
}

TEST(PaintMap, ClusterColoursComeFromTheLinesOnlyWhenTheyFitTheClusters)
{
    struct Case
    {
        const char* name;
        QString colors;
        int clusters;
        std::vector<TColor> expected;
    };
    // Colours come from the lines only when their count equals the cluster count. Three lines for
    // four clusters give Black to all. A trailing line end adds no line, and a line naming no
    // colour gets Black only for its own cluster.
    const Case cases[] = {
        {"one line per cluster", "clRed\r\n$00FF0000\r\nclLime", 3, {Red, 0x00FF0000, 0x0000FF00}},
        {"three lines for four clusters", "clRed\r\nclBlue\r\nclLime", 4, {Black, Black, Black, Black}},
        {"trailing line end", "clRed\r\nclBlue\r\n", 2, {Red, 0x00FF0000}},
        {"a line that names no colour", "clRed\r\nnonsense", 2, {Red, Black}},
        {"empty", "", 2, {Black, Black}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClusterOutlineColors(c.colors, c.clusters, Black), c.expected);
    }

    // Painted: a red outline for cluster 0, selected nodes drawn over unselected ones.
    Map map;
    map.Add("A", QPoint(100, 100)).SetCluster(0);
    map.model.SetClusterCount(1);
    // Cluster 0, with its one default node, is outlined in clRed; (115, 100) lies on that outline.
    map.scene.ClusterColors = "clRed";
    IGraphNode& under = map.Add("B", QPoint(250, 100));
    under.SetSelected(true);
    under.SetColor(0x0000FF00);
    // C, unselected and red, is centred two pixels right of B, which is selected and green. Green
    // at C's centre shows that selected nodes are painted after the others.
    map.Add("C", QPoint(252, 100)).SetColor(Red);
    const QImage image = map.Render();
    EXPECT_EQ(PixelAt(image, 115, 100), Red);
    EXPECT_EQ(PixelAt(image, 252, 100), TColor(0x0000FF00));
}

} // namespace
