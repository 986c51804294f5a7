// Building and showing a long declarative table, and scrolling through it.
// Run: ./bench_ClassyTable (the offscreen platform is used unless QT_QPA_PLATFORM is set).
#include "BenchRun.h"
#include "foundation/CT_CellController.h"
#include "foundation/ClassyTable.h"
#include "platform/ui/Animations.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int rowCount = 10000;

// What a screen does: a template row copied for every entry into one section, then a reload.
void fill(ClassyTable *table, int rows)
{
    table->clearContents();
    table->addSection(QStringLiteral("Movies"));
    auto templ = CT_CellController::create();
    templ->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    for (int i = 0; i < rows; ++i) {
        auto row = templ->copy();
        row->setTitle(QStringLiteral("Movie number %1").arg(i));
        row->setSubtitle(QStringLiteral("1:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
        row->setTapBlock([] {});
        table->addRow(row);
    }
    table->reloadData();
}

// From nothing to a painted screen of a table holding 10,000 rows.
void BM_BuildAndShowClassyTable(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state) {
        QWidget window;
        window.resize(320, 568);
        auto *table = new ClassyTable(window.rect(), TableView::Style::Plain, &window);
        fill(table, rows);
        window.show();
        window.repaint();
        benchmark::DoNotOptimize(table->visibleCells().size());
        state.PauseTiming();
        window.hide();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_BuildAndShowClassyTable)->Arg(rowCount)->Unit(benchmark::kMillisecond);

// One scroll step of a third of a screen, painted, in the same table.
void BM_ScrollClassyTable(benchmark::State &state)
{
    QWidget window;
    window.resize(320, 568);
    auto *table = new ClassyTable(window.rect(), TableView::Style::Plain, &window);
    fill(table, rowCount);
    window.show();
    const int maximum = table->verticalScrollBar()->maximum();
    int y = 0;
    for (auto _ : state) {
        y = (y + 190) % maximum;
        table->setContentOffset(y);
        window.repaint();
    }
    state.counters["live cells"] = table->liveCellCount();
    state.counters["visible cells"] = double(table->visibleCells().size());
}
BENCHMARK(BM_ScrollClassyTable)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    const BenchRun run;
    QApplication app(argc, argv);
    Animations::setEnabled(false);
    return BenchRun::measure(argc, argv);
}
