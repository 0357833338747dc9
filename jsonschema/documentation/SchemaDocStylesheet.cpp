/*
 * Returns the page's CSS as one raw string literal with static storage, so the caller gets a
 * pointer that stays valid for the whole run and must not be freed. Colours, fonts, radii and the
 * card shadow are custom properties set once on :root, and later rules read them through var().
 * Rules of equal specificity win by position, so the blocks for narrow screens, reduced motion,
 * forced colours and paper stand at the end, where they override the base rules. Class names and
 * the diagram id have to match the generated markup, since a renamed class simply loses its
 * styling without any error.
 */
#include "jsonschema/documentation/SchemaDocumentation.h"

// One stylesheet for screen and print. The page writes every article twice;
// the screen copy (ids, closed nested details) shows on screen, the print copy
// (no ids, everything open) on paper.
const char* SchemaDocStylesheet() {
  // The raw literal keeps the backslash of "\203A" for the CSS parser, which draws the mark on
  // contents entries from the fifth list level down, where indentation stops. With a browser
  // default of 16px, 93.75% makes 1rem 15px, so 82rem is 1230px and a 1000px wide body gives 1000
  // - 30 = 970px. Media queries ignore the :root size, so 64rem there means 1024px. The
  // minmax(0,1fr) column and min-width:0 let the content shrink below a wide diagram, which then
  // scrolls inside its frame. The print block swaps the two schema groups; showing both would
  // print every article twice.
  return R"CSS(
:root{color-scheme:light;--color-ink:#172033;--color-heading:#12375f;--color-muted:#536576;--color-page:#f4f7fb;--color-surface:#ffffff;--color-surface-soft:#eef4fa;--color-border:#d7e1ec;--color-border-strong:#b8c8da;--color-brand:#1f5d9b;--color-brand-strong:#194e82;--color-brand-soft:#eaf3fb;--color-focus:#a94800;--color-required:#762d19;--color-required-border:#a44125;--color-required-soft:#fff1ec;--font-sans:system-ui, -apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif;--font-mono:ui-monospace, "Cascadia Mono", "SFMono-Regular", Consolas, monospace;--radius-card:.65rem;--radius-control:.45rem;--shadow-card:0 .5rem 1.5rem rgb(18 55 95 / 7%);font-family:var(--font-sans);font-size:93.75%;line-height:1.55;color:var(--color-ink);background:var(--color-page)}
*,*::before,*::after{box-sizing:border-box}
html{scroll-behavior:smooth;scroll-padding-top:1rem}
body{margin:0;padding:1rem 0 0}
h1,h2,h3,h4,h5,h6{color:var(--color-heading);line-height:1.25;margin:0 0 .6rem}
h1{font-size:2rem}h2{font-size:1.45rem}h3{font-size:1.18rem}h4{font-size:1.08rem}h5,h6{font-size:1rem}
code{font-family:var(--font-mono);font-size:.9em;overflow-wrap:anywhere;word-break:break-word}
section[id],article[id]{scroll-margin-top:1rem}
a{color:var(--color-brand)}a:hover{color:var(--color-brand-strong)}
a:focus-visible,summary:focus-visible,.diagram-frame:focus-visible{outline:3px solid var(--color-focus);outline-offset:2px}
.skip-link{position:fixed;left:1rem;top:-4rem;z-index:10;padding:.5rem .9rem;background:var(--color-brand);color:#fff;border-radius:var(--radius-control)}
.skip-link:focus{top:1rem;color:#fff}
.document-header,main,footer{width:min(82rem,100% - 2rem);margin-left:auto;margin-right:auto}
.document-header{margin-bottom:1.25rem;padding:1.5rem 1.75rem;background:linear-gradient(180deg,var(--color-surface) 0%,var(--color-surface-soft) 100%);border:1px solid var(--color-border);border-top:4px solid var(--color-brand);border-radius:var(--radius-card);box-shadow:var(--shadow-card)}
.eyebrow{margin:0 0 .35rem;font-size:.78rem;font-weight:700;letter-spacing:.08em;text-transform:uppercase;color:var(--color-brand)}
.lede{max-width:72ch;margin:.25rem 0 1rem;font-size:1.08rem}
.metadata{display:grid;grid-template-columns:max-content 1fr;gap:.3rem 1rem;margin:0 0 1rem}
.metadata dt{font-weight:700;color:var(--color-muted)}.metadata dd{margin:0}
.view-links{display:flex;flex-wrap:wrap;gap:.5rem}
.view-links a{display:inline-block;padding:.4rem .9rem;border:1px solid var(--color-border-strong);border-radius:var(--radius-control);background:var(--color-surface);text-decoration:none;font-weight:600}
.view-links a.view-link-primary{background:var(--color-brand);border-color:var(--color-brand);color:#fff}
.document-layout{display:block}
@media (min-width:64rem){.document-layout.has-toc{display:grid;grid-template-columns:minmax(14rem,17rem) minmax(0,1fr);gap:1.5rem;align-items:start}.document-layout.has-toc .toc{position:sticky;top:1rem;max-height:calc(100vh - 2rem);overflow:auto}}
.document-content{min-width:0}
.panel,.schema-node{background:var(--color-surface);border:1px solid var(--color-border);border-radius:var(--radius-card);box-shadow:var(--shadow-card);padding:1.1rem 1.25rem;margin:0 0 1rem}
.root-overview{border-left:4px solid var(--color-brand)}
.toc{box-shadow:none;margin-bottom:1rem}
.toc ol{margin:0;padding-left:1.1rem}
.toc ol ol{padding-left:.8rem;margin-left:.2rem;border-left:1px solid var(--color-border)}
.toc li{margin:.15rem 0}
.toc a{overflow-wrap:anywhere}
.toc ol ol ol ol ol{padding-left:0;margin-left:0;border-left:0;list-style:none}
.toc ol ol ol ol ol li::before{content:"\203A";color:var(--color-brand);margin-right:.35rem}
.node-heading{display:flex;flex-wrap:wrap;align-items:center;gap:.4rem .6rem}
.badges{display:inline-flex;flex-wrap:wrap;gap:.3rem}
.badge{display:inline-block;padding:.08rem .55rem;border:1px solid var(--color-border-strong);border-radius:999px;background:var(--color-surface-soft);color:var(--color-muted);font-size:.75rem;font-weight:600;line-height:1.5}
.badge-type{background:var(--color-brand-soft);border-color:var(--color-brand);color:var(--color-brand-strong)}
.badge-required{background:var(--color-required-soft);border-color:var(--color-required-border);color:var(--color-required)}
.description{max-width:78ch}
.schema-path{padding:.4rem .7rem;background:var(--color-surface-soft);border-radius:var(--radius-control)}
.schema-path span{font-family:var(--font-sans);font-weight:700;margin-right:.3rem}
.constraint-group{margin:.8rem 0;padding:.7rem .9rem;border:1px solid var(--color-border);border-radius:var(--radius-control)}
.constraint-group h3,.constraint-group h4,.constraint-group h5,.constraint-group h6{font-size:.95rem;margin-bottom:.4rem}
.keyword-list{display:grid;grid-template-columns:minmax(8rem,max-content) 1fr;margin:0}
.keyword-list dt,.keyword-list dd{margin:0;padding:.3rem .5rem;border-top:1px solid var(--color-border)}
.keyword-list dt:first-of-type,.keyword-list dt:first-of-type + dd{border-top:0}
summary{cursor:pointer;padding:.4rem .7rem;border:1px solid var(--color-border);border-radius:var(--radius-control);background:var(--color-surface-soft);font-weight:600}
details{margin:.8rem 0}
.node-children{margin:.8rem 0 0 .6rem;padding-left:1rem;border-left:3px solid var(--color-border)}
.node-children .schema-node{box-shadow:none}
.reference-list{margin:.3rem 0;padding-left:1.2rem}
.boolean-schema{padding:.5rem .8rem;background:var(--color-brand-soft);border-left:4px solid var(--color-brand);border-radius:var(--radius-control)}
.property-index ul{list-style:none;padding:0;margin:0;columns:2 18rem;column-gap:1.5rem}
.property-index li{break-inside:avoid;margin:.15rem 0}
.property-index-entry{display:inline-flex;align-items:center;gap:.35rem}
.property-index-link-icon{width:1rem;height:1rem;fill:none;stroke:currentColor;stroke-width:2;stroke-linecap:round;stroke-linejoin:round}
.diagram-help{color:var(--color-muted);font-size:.88rem}
.diagram-frame{overflow:auto;overscroll-behavior:contain;scrollbar-gutter:stable;max-height:80vh;background:var(--color-surface);border:1px solid var(--color-border);border-radius:var(--radius-card);box-shadow:var(--shadow-card);padding:.75rem}
.diagram-frame svg{display:block;max-width:none;height:auto}
.print-schema-group{display:none}
.screen-schema-group{display:block}
.back-link{margin:1rem 0}
footer{padding:1rem 0 2rem;color:var(--color-muted);font-size:.85rem}
@media (max-width:42rem){.document-header,main,footer{width:min(82rem,100% - 1rem)}.document-header{padding:1rem}.panel,.schema-node{padding:.8rem .9rem}.metadata,.keyword-list{grid-template-columns:1fr}.view-links a{flex:1 1 100%;text-align:center}.property-index ul{columns:1}.node-children{margin-left:0;padding-left:.6rem}}
@media (prefers-reduced-motion:reduce){html{scroll-behavior:auto}}
@media (forced-colors:active){.panel,.schema-node,.document-header,.diagram-frame{box-shadow:none}.root-overview,.boolean-schema{border-left-color:Highlight}.document-header{border-top-color:Highlight}}
@page{margin:1.5cm}
@media print{:root{font-size:10.5pt;background:#fff}body{background:#fff;padding:0}.skip-link,.view-links,.toc,.back-link,footer,.screen-schema-group,#diagram{display:none!important}.print-schema-group{display:block}.document-layout.has-toc{display:block}.document-header,main{width:auto}.panel,.schema-node,.document-header{box-shadow:none;break-inside:avoid}h1,h2,h3,h4,h5,h6{break-after:avoid}a{color:#000;text-decoration:none}details>*{display:block}details:not([open])>:not(summary){display:block}.property-index ul{columns:1}}
)CSS";
}
