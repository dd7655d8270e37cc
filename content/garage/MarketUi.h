#pragma once
// The market on the garage's upgrades item.
class Market;
namespace dg {
class PanelGroup;
class Scene;
class Text;
}  // namespace dg

namespace content {

/// The three upgrades with their level bars, and the buy screen with its description, price
/// (green when the money covers it, red when not), BUY and CLOSE; wired to `market`, which shows
/// the sum in `money`.
void buildMarket(dg::Scene& scene, dg::PanelGroup* item, Market* market, dg::Text* money);

}  // namespace content
