/*
 * Runs a menu dialog from its fade in to its fade out and draws it scaled about a centre point.
 * Show and Close set style bits and start a fade; Update carries it on and, when it ends, opens
 * the input or hides the dialog. Draw turns the same progress into a scale and an opacity through
 * virtual methods, so a subclass can change the motion or the centre without touching the drawing.
 */
#include "game/dialogs/menu/MenuDialog.h"

#include "engine/controls/DesktopManager.h"
#include "engine/controls/PaintContext.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Graphics.h"
#include "game/mainmenu/MenuDialogHost.h"
#include "sdk/place/PlaceCustomProperties.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/place/PlacePropertyValue.h"
#include "sdk/place/PlaceQueries.h"

#include <algorithm>
#include <cmath>

using Engine::Controls::STYLE_INPUT_BLOCKED;
using Engine::Controls::STYLE_VISIBLE;

CMenuDialog::CMenuDialog() : CMenuControlExt(true) {}

// Defined here because the header only forward-declares the host, and releasing the counted
// reference needs the full type.
CMenuDialog::~CMenuDialog() = default;

void CMenuDialog::SetHost(CMenuDialogHost* pHost) { m_pHost = Engine::CRefPtr<CMenuDialogHost>(pHost); }

CMenuDialogHost* CMenuDialog::GetHost() const { return m_pHost.Get(); }

void CMenuDialog::Show(double fDelay)
{
    // Visible from the start: Update does nothing for a dialog that is not shown, so the delay
    // would not run down.
    m_nStyle |= STYLE_VISIBLE | STYLE_INPUT_BLOCKED;
    m_dFadeDelay = fDelay;
    StartFade(true);
}

void CMenuDialog::Close()
{
    m_nStyle |= STYLE_INPUT_BLOCKED;
    StartFade(false);
}

void CMenuDialog::ParseStyle()
{
    Engine::Controls::CDialog::ParseStyle();
    if (m_pPlaceObject == nullptr)
        return;
    if (m_pPlaceObject->HasProperty("position_center"))
        SetPositionCentre(m_pPlaceObject->GetBoolProperty("position_center"));
    if (m_pPlaceObject->HasProperty("position_vcenter"))
        SetPositionVCentre(m_pPlaceObject->GetBoolProperty("position_vcenter"));
}

bool CMenuDialog::OnCommand(int32_t nID, int32_t /*nCode*/)
{
    m_nResult = nID;
    return true;
}

void CMenuDialog::Update(double fNow, double fElapsed)
{
    Engine::Controls::CDialog::Update(fNow, fElapsed);
    if (!IsShownInChain(true) || !IsFading())
        return;
    // Time past the end of the delay is not carried into the fade: with 0.5 left and steps of 0.3,
    // two steps use it up and the third is the first to move the opacity.
    if (m_dFadeDelay > 0.0) {
        m_dFadeDelay -= fElapsed;
        return;
    }
    if (!AdvanceFade(fElapsed))
        return;
    if (IsFadingIn()) {
        m_nStyle &= ~static_cast<uint32_t>(STYLE_INPUT_BLOCKED);
        return;
    }
    m_nStyle |= STYLE_INPUT_BLOCKED;
    m_nStyle &= ~static_cast<uint32_t>(STYLE_VISIBLE);
}

void CMenuDialog::Draw(Engine::Controls::CPaintContext& context)
{
    Engine::Graphics::CGraphics* pGraphics = m_pDesktop != nullptr ? m_pDesktop->GetGraphics() : nullptr;
    if (!m_bAnimatedDraw || pGraphics == nullptr) {
        Engine::Controls::CDialog::Draw(context);
        return;
    }
    // Through the menu part, which a dialog class may give a transform of its own.
    CMenuControlExt* pExt = Engine::DynamicCast<CMenuControlExt>(this);
    Engine::Geometry::CMatrix23 matrix = Engine::Geometry::CMatrix23::Identity();
    pExt->ApplyAppearTransform(matrix, pGraphics->GetVideoMode().m_nWidth, pGraphics->GetVideoMode().m_nHeight,
                               IsFadingIn());
    pGraphics->SetGlobalAlpha(std::clamp(pExt->GetAppearAlpha(IsFadingIn()), 0.0f, 1.0f));
    pGraphics->SetTransform(matrix);
    Engine::Controls::CDialog::Draw(context);
    // Queued drawing has to go out before the transform and alpha are reset. They return to
    // identity and 1, not to what was set earlier.
    context.GetDrawContext().Flush();
    pGraphics->SetTransform(Engine::Geometry::CMatrix23::Identity());
    pGraphics->SetGlobalAlpha(1.0f);
}

float CMenuDialog::GetAppearFactor(float fProgress, bool /*bDirection*/, bool bAlpha)
{
    const float p = fProgress;
    if (m_nAppearKind == 2)
        return p;
    if (bAlpha)
        return p * (2.0f - p);
    // The pop grows from 0.7 past full size and settles at 1: p = 0.5 gives fBack about 1.088 and
    // a scale of about 1.055. Kinds other than 0 and 2 shrink from 1.3 through 1.075 to 1. The
    // direction is ignored, so a fade out runs the same curve backwards.
    if (m_nAppearKind == 0) {
        const float t = p - 1.0f;
        const float fBack = 1.0f + t * t * (t * 2.70158f + 1.70158f);
        return 0.7f + 0.3f * fBack * fBack;
    }
    return 1.3f - 0.3f * p * (2.0f - p);
}

Engine::Geometry::CPoint CMenuDialog::GetCentre()
{
    const Engine::Geometry::CIntRect rect = GetScreenOffset();
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

Engine::Controls::CBaseControl* CMenuDialog::GetItem(int32_t nIndex)
{
    if (nIndex < 0 || nIndex >= GetChildCount())
        return nullptr;
    Engine::Controls::CBaseControl* pChild = m_Children[static_cast<size_t>(nIndex)].Get();
    // Even an index inside the range can give null, when the child there is gone or no longer
    // alive.
    return pChild != nullptr && pChild->IsAlive() ? pChild : nullptr;
}

void CMenuDialog::ApplyAppearTransform(Engine::Geometry::CMatrix23& matrix, int32_t /*nViewWidth*/,
                                       int32_t /*nViewHeight*/, bool bDirection)
{
    // Kind 2 must not ask GetAppearFactor, which would return the raw progress and zoom the dialog
    // up from nothing.
    const float s = m_nAppearKind == 2 ? 1.0f : GetAppearFactor(GetAlpha(), bDirection, false);
    const Engine::Geometry::CPoint centre = GetCentre();
    const auto cx = static_cast<float>(centre.x);
    const auto cy = static_cast<float>(centre.y);
    // Taken before a to d are scaled, as both offsets need the old values. From identity, with
    // centre (400, 300) and scale 0.7, tx becomes 400 - 280 = 120 and ty 90, so the centre maps to
    // itself.
    const float tx = matrix.tx - (matrix.a * cx + matrix.b * cy);
    const float ty = matrix.ty - (matrix.c * cx + matrix.d * cy);
    matrix.a *= s;
    matrix.b *= s;
    matrix.c *= s;
    matrix.d *= s;
    matrix.tx = cx + s * tx;
    matrix.ty = cy + s * ty;
}

void CMainMenuDialog::ApplyAppearTransform(Engine::Geometry::CMatrix23& matrix, int32_t /*nViewWidth*/,
                                           int32_t /*nViewHeight*/, bool /*bDirection*/)
{
    // Only the scale is dropped; the opacity still comes from GetAppearAlpha.
    matrix = Engine::Geometry::CMatrix23::Identity();
}

void CBackButtonDialog::ApplyAppearTransform(Engine::Geometry::CMatrix23& matrix, int32_t /*nViewWidth*/,
                                             int32_t /*nViewHeight*/, bool /*bDirection*/)
{
    matrix = Engine::Geometry::CMatrix23::Identity();
}

namespace {

// The place object's "matrix_center" through the object's transform, rounded to whole pixels; throws when the
// object has no such setting.
Engine::Geometry::CPoint ReadMatrixCentre(const PlaceSDK::CPlaceObject& object)
{
    const PlaceSDK::CPlacePropertyValue* pValue = object.GetCustomProperties().FindValue("matrix_center");
    if (pValue == nullptr)
        throw Engine::CException("Can't find setting named '%s'", "matrix_center");
    const auto* pPoint = PlaceSDK::ValueAs<PlaceSDK::CPlaceControlPointValue>(pValue);
    if (pPoint == nullptr)
        throw Engine::CException("Unable to convert");
    const Engine::Geometry::CVector2 mapped = PlaceSDK::Get2DTransform(object).TransformPoint(pPoint->GetValue());
    // The floor keeps negative values right: -10.6 gives -11, where a bare cast after adding 0.5
    // would give -10.
    return {static_cast<int32_t>(std::floor(mapped.x + 0.5f)), static_cast<int32_t>(std::floor(mapped.y + 0.5f))};
}

}  // namespace

void CMenuIntroDialog::OnControlsCreated()
{
    // Read once here, so GetCentre does not follow later moves of the place object.
    if (m_pPlaceObject != nullptr)
        m_ptMatrixCenter = ReadMatrixCentre(*m_pPlaceObject);
}

Engine::Geometry::CPoint CMenuIntroDialog::GetCentre() { return m_ptMatrixCenter; }

void CMenuHintReminderDialog::OnControlsCreated()
{
    if (m_pPlaceObject != nullptr)
        m_ptMatrixCenter = ReadMatrixCentre(*m_pPlaceObject);
}

Engine::Geometry::CPoint CMenuHintReminderDialog::GetCentre() { return m_ptMatrixCenter; }
