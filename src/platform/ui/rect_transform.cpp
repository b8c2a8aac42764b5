/*
 * Finds the rectangle of a UI object in canvas units by working down from its ancestors. RectOf
 * recurses to the nearest ancestor with a Canvas or RectTransform, has Place fit the object inside
 * that rectangle and then applies the object's own scale. Ancestors with neither component are
 * skipped, their scale included. Results are not cached, so each call works out the chain again.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/ui/canvas.h"

namespace engine {

UIRect RectTransform::Place(const UIRect& p) const {
  const Vector2 aMin{p.x + p.width * anchorMin.x, p.y + p.height * anchorMin.y};
  const Vector2 aMax{p.x + p.width * anchorMax.x, p.y + p.height * anchorMax.y};
  const Vector2 size = (aMax - aMin) + sizeDelta;
  const Vector2 anchorPivot = aMin + (aMax - aMin) * pivot;
  // In a parent 1000 wide with anchors 0 to 1, sizeDelta -40 and pivot 0.5, the size is 960 and
  // the left edge 500 - 480 = 20, a margin of 20 on both sides.
  const Vector2 topLeft = anchorPivot + anchoredPosition - size * pivot;
  return UIRect{topLeft.x, topLeft.y, size.x, size.y};
}

UIRect RectTransform::RectOf(const GameObject* go) {
  if (!go) return {};
  if (const Canvas* c = go->GetComponent<Canvas>()) return c->rect();
  UIRect parent;
  bool haveParent = false;
  for (Transform* t = go->transform()->parent(); t; t = t->parent()) {
    GameObject* p = t->gameObject();
    if (p->GetComponent<Canvas>() || p->GetComponent<RectTransform>()) {
      parent = RectOf(p);
      haveParent = true;
      break;
    }
  }
  if (!haveParent) parent = UIRect{0, 0, Canvas::defaultReference.x, Canvas::defaultReference.y};
  static const RectTransform fallback;
  const RectTransform* rt = go->GetComponent<RectTransform>();
  if (!rt) rt = &fallback;
  UIRect r = rt->Place(parent);
  // The object's own scale shrinks or grows the rectangle about its pivot (health bars scale x).
  const Vector3 s = go->transform()->localScale();
  if (s.x != 1.0f || s.y != 1.0f) {
    const Vector2 pivotPoint{r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y};
    r.width *= s.x;
    r.height *= s.y;
    r.x = pivotPoint.x - r.width * rt->pivot.x;
    r.y = pivotPoint.y - r.height * rt->pivot.y;
  }
  return r;
}

SB_REGISTER_COMPONENT(RectTransform, engine::Component) {
  SB_FIELD(anchorMin);
  SB_FIELD(anchorMax);
  SB_FIELD(pivot);
  SB_FIELD(anchoredPosition);
  SB_FIELD(sizeDelta);
}

}  // namespace engine
