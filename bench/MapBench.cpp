// SPDX-License-Identifier: MIT
// The map of a 2,000-respondent study: painting with labels and cluster outlines, hit tests under the
// pointer and rubber-band selection, as the map control does them (offscreen platform).
#include "network/DGraphs.h"
#include "network/ui/DGraphDisplay.h"
#include "network/ui/uMapDrawers.h"
#include "network/ui/uMapPainter.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "WindowBenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// The map size sets the painted image, the display widget, the clamp on node positions, the range
// of hit-test points and the far corner of the rubber band.
constexpr int MapWidth = 1600;
constexpr int MapHeight = 1000;
constexpr int Clusters = 10;

/// Nodes spread over the map in ten clumps (one per cluster), labelled like respondent IDs.
std::shared_ptr<TCustomGraphModel> MakeModel(int nodes, unsigned seed)
{
    // Node i goes to cluster i % 10, so cluster sizes differ by at most one; a fixed seed gives
    // the same layout on every run.
    auto model = std::make_shared<TCustomGraphModel>();
    std::mt19937 random(seed);
    std::normal_distribution<double> spread(0.0, 70.0);
    for (int node = 0; node < nodes; ++node) {
        const int cluster = node % Clusters;
        // Cluster % 5 picks one of five columns and cluster / 5 picks one of two rows; cluster 7,
        // for example, centres at (150 + 2·320, 250 + 500) = (790, 750).
        const double cx = 150 + (cluster % 5) * 320;
        const double cy = 250 + (cluster / 5) * 500;
        // Each coordinate gets its own normal offset (σ 70), and the clamp keeps x in [10, 1540]
        // and y in [10, 990], so no node leaves the map.
        const QPoint at(std::clamp(int(cx + spread(random)), 10, MapWidth - 60),
                        std::clamp(int(cy + spread(random)), 10, MapHeight - 10));
        auto item = TCustomGraphNode::CreateDefault(QStringLiteral("R%1").arg(node + 1),
                                                    QStringLiteral("r%1").arg(node + 1), at);
        item->SetCluster(cluster);
        model->AddNode(item);
    }
    // The count is set after the nodes are in, and it matches the ten values that SetCluster
    // received.
    model->SetClusterCount(Clusters);
    return model;
}

// The scene holds raw pointers to the model and drawers, which live on this stack frame for the
// whole loop.
void BM_PaintMap(benchmark::State& state)
{
    const auto model = MakeModel(int(state.range(0)), 7);
    TKorvantaNodeDrawer nodeDrawer;
    TKorvantaClusterDrawer clusterDrawer;
    TMapScene scene;
    scene.Model = model.get();
    scene.NodeDrawer = &nodeDrawer;
    scene.ClusterDrawer = &clusterDrawer;
    scene.ClientRect = QRect(0, 0, MapWidth, MapHeight);
    // One colour name per line, ten in all, to match the ten clusters.
    scene.ClusterColors =
        QStringLiteral("clRed\nclBlue\nclGreen\nclMaroon\nclNavy\nclPurple\nclTeal\nclOlive\n"
                       "clFuchsia\nclBlack");
    QImage image(MapWidth, MapHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        // A new painter each iteration, ended before the image bits are read, so every timed pass
        // is a full paint onto the same reused image.
        QPainter painter(&image);
        PaintMap(painter, scene);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["nodes"] = double(model->Count());
    state.counters["clusters"] = Clusters;
}
BENCHMARK(BM_PaintMap)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

std::unique_ptr<TDGraphDisplay> MakeDisplay(int nodes)
{
    // Seed 11 gives a different layout from the paint benchmark; the widget has no parent and is
    // never shown, only resized.
    auto display = std::make_unique<TDGraphDisplay>(nullptr, MakeModel(nodes, 11),
                                                    std::make_shared<TKorvantaNodeDrawer>(),
                                                    std::make_shared<TKorvantaClusterDrawer>());
    display->resize(MapWidth, MapHeight);
    return display;
}

void BM_HitTest(benchmark::State& state)
{
    const auto display = MakeDisplay(int(state.range(0)));
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, MapWidth - 1);
    std::uniform_int_distribution<int> y(0, MapHeight - 1);
    // 1024 points are drawn before timing starts, so the loop times only HitTest while cycling
    // through them with next % 1024.
    std::vector<QPoint> points(1024);
    for (QPoint& point : points) {
        point = QPoint(x(random), y(random));
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const QPoint& point = points[next++ % points.size()];
        benchmark::DoNotOptimize(display->HitTest(point.x(), point.y()));
    }
    state.counters["nodes"] = double(state.range(0));
}
BENCHMARK(BM_HitTest)->Arg(2000)->Unit(benchmark::kMicrosecond);

void SendMouse(TDGraphDisplay& display, QEvent::Type type, QPoint at)
{
    // `button` is the button that changed (none for a move), and `held` is the buttons down after
    // the event: left for press and move, none after release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(at), button, held, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so each press–move–release finishes within its
    // own iteration.
    QApplication::sendEvent(&display, &event);
}

void BM_RubberBandSelection(benchmark::State& state)
{
    const auto display = MakeDisplay(int(state.range(0)));
    // From a corner free of nodes over the whole map: every node ends up selected.
    const QPoint origin(2, 2);
    const QPoint end(MapWidth - 1, MapHeight - 1);
    for (auto _ : state) {
        SendMouse(*display, QEvent::MouseButtonPress, origin);
        SendMouse(*display, QEvent::MouseMove, end);
        SendMouse(*display, QEvent::MouseButtonRelease, end);
    }
    // Read once after the loop, from the state the last drag left behind.
    state.counters["selected"] = double(display->GetModel()->SelectedCount());
}
BENCHMARK(BM_RubberBandSelection)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunWindowBenchmarks(argc, argv);
}
