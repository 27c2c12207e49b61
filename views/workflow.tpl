{{define "title"}}{{T "Workflow editor"}}{{end}}
{{define "scripts"}}{{/* The editor's module runs once the page is parsed, so after mxGraph
wherever it stands; first, its modules are on their way while mxGraph loads its resource files.
*/}}<script type="application/json" id="resource-kinds">{{resourceKinds}}</script>
<script type="module" src="{{asset "/static/js/workflow/editor.js"}}"></script>
<script src="{{asset "/static/js/mxgraph-config.js"}}"></script>
<script src="{{asset "/static/vendor/mxgraph/mxClient.min.js"}}"></script>{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<link rel="stylesheet" href="{{asset "/static/css/workflow.css"}}">
<div class="container-fluid py-4 px-lg-4" id="workflow-editor" data-save-url="/workflow/save" data-graph-url="/workflow/graph" data-own="{{if .SignedInAs}}1{{end}}">
<h1 class="h2 mb-2">{{T "Workflow editor"}}</h1>
{{template "workflow-owner" .}}
<details class="text-body-secondary mb-3 help-fold" id="help-fold" open>
<summary>{{T "How to draw a workflow"}}</summary>
<div id="workflow-help">
<p class="mb-1">{{T "Draw how the resources of your workflow work together. Place a box for each resource from the panel: tap or click a resource, press Enter on it, or drag it onto the diagram. Drag a box from its middle to move it, and from near its border to another box to link them. On a touch screen, tap a box, tap “Link selected”, then tap the box to link it to (with a mouse, Ctrl-click two boxes, ⌘-click on a Mac, and press “Link selected”). Links between kinds that do not usually follow each other are drawn dashed."}}</p>
<p class="mb-0">{{T "“Save” keeps the workflow on the portal, where this editor opens it again; changes not saved yet are kept in this browser. “Export XML” downloads graph.xml, which “Open file” loads again."}}</p>
<details class="mt-1"><summary>{{T "Keys on the diagram"}}</summary>
<ul class="mb-0 small">
<li>{{T "Tab and Shift+Tab go through the boxes; arrows move the selected ones (with Shift, finely)."}}</li>
<li>{{T "L on one box and again on another links the first to the second."}}</li>
<li>{{T "Enter opens the selected box's record page; Delete deletes; Escape selects nothing."}}</li>
<li>{{T "Ctrl+Z undoes, Shift+Ctrl+Z redoes; Ctrl+A, C and V select all, copy and paste (⌘ on a Mac)."}}</li>
</ul>
</details>
</div>
</details>

<div class="row g-3">
<div class="col-lg-3">
<section class="card workflow-panel" aria-labelledby="panel-title">
<details class="card-body panel-fold" id="panel-fold" open>
<summary class="card-title"><h2 class="h5 d-inline" id="panel-title">{{T "Resources"}}</h2></summary>
<p class="small text-body-secondary" id="panel-hint">{{T "A tap, a click, Enter or a drag places the resource on the diagram."}}</p>

<h3 class="h6 mt-3">{{if .SignedInAs}}{{T "Your workspace"}}{{else}}{{T "The shared workspace"}}{{end}}</h3>
<div id="workspace-resources"><p class="small text-body-secondary mb-0">{{T "Loading the workspace…"}}</p></div>

<h3 class="h6 mt-4">{{T "Search the catalog"}}</h3>
<form id="catalog-search" role="search" aria-label="{{T "Catalog"}}">
<div class="mb-2">
<label class="form-label small" for="catalog-q">{{T "Search words"}}</label>
<input class="form-control form-control-sm" type="search" id="catalog-q" autocomplete="off">
</div>
<div class="d-flex gap-2 align-items-end mb-2">
<div class="flex-grow-1">
<label class="form-label small" for="catalog-kind">{{T "Kind"}}</label>
<select class="form-select form-select-sm" id="catalog-kind">
<option value="">{{T "All kinds"}}</option>
{{range resourceKinds}}<option value="{{.Word}}">{{.Plural}}</option>
{{end}}</select>
</div>
<button type="submit" class="btn btn-sm btn-outline-primary">{{T "Search"}}</button>
</div>
</form>
<p class="small text-body-secondary mb-1" id="catalog-summary" aria-live="polite"></p>
<ul class="resource-list list-unstyled" id="catalog-hits" aria-label="{{T "Search results"}}"></ul>
<button type="button" class="btn btn-sm btn-link px-0" id="catalog-more" hidden>{{T "More results"}}</button>

<h3 class="h6 mt-4">{{T "By ID"}}</h3>
<form id="place-by-id" novalidate>
<div class="mb-2">
<label class="form-label small" for="resource-id">{{T "Resource ID"}}</label>
<input class="form-control form-control-sm" id="resource-id" autocomplete="off" required>
</div>
<div class="d-flex gap-2 align-items-end">
<div class="flex-grow-1">
<label class="form-label small" for="resource-kind">{{T "Kind"}}</label>
<select class="form-select form-select-sm" id="resource-kind">
{{range resourceKinds}}<option value="{{.Word}}">{{.Singular}}</option>
{{end}}</select>
</div>
<button type="submit" class="btn btn-sm btn-outline-primary">{{T "Place"}}</button>
</div>
</form>
</details>
</section>
</div>

{{/* On a phone the canvas comes first, the folded panel below it. */}}<div class="col-lg-9 order-first order-lg-0">
<div class="btn-toolbar gap-2 mb-2" role="toolbar" aria-label="{{T "Workflow actions"}}">
<div class="btn-group btn-group-sm" role="group" aria-label="{{T "Edit"}}">
<button type="button" class="btn btn-outline-secondary" id="undo" title="{{T "Ctrl+Z"}}">{{T "Undo"}}</button>
<button type="button" class="btn btn-outline-secondary" id="redo" title="{{T "Shift+Ctrl+Z"}}">{{T "Redo"}}</button>
<button type="button" class="btn btn-outline-secondary" id="delete-selected" title="{{T "Delete key"}}">{{T "Delete"}}</button>
<button type="button" class="btn btn-outline-secondary" id="select-all" title="{{T "Ctrl+A"}}">{{T "Select all"}}</button>
<button type="button" class="btn btn-outline-secondary" id="copy-selected" title="{{T "Ctrl+C"}}">{{T "Copy"}}</button>
<button type="button" class="btn btn-outline-secondary" id="paste" title="{{T "Ctrl+V"}}">{{T "Paste"}}</button>
<button type="button" class="btn btn-outline-secondary" id="link-selected">{{T "Link selected"}}</button>
</div>
<div class="btn-group btn-group-sm" role="group" aria-label="{{T "View"}}">
<button type="button" class="btn btn-outline-secondary" id="zoom-in">{{T "Zoom in"}}</button>
<button type="button" class="btn btn-outline-secondary" id="zoom-out">{{T "Zoom out"}}</button>
<button type="button" class="btn btn-outline-secondary" id="zoom-fit">{{T "Fit"}}</button>
<button type="button" class="btn btn-outline-secondary" id="arrange">{{T "Arrange"}}</button>
</div>
<div class="btn-group btn-group-sm" role="group" aria-label="{{T "File"}}">
<button type="button" class="btn btn-outline-secondary" id="new-graph">{{T "New"}}</button>
<button type="button" class="btn btn-outline-secondary" id="load-saved">{{T "Load saved"}}</button>
<button type="button" class="btn btn-outline-secondary" id="open-graph">{{T "Open file"}}</button>
<button type="button" class="btn btn-outline-secondary" id="export-xml">{{T "Export XML"}}</button>
<button type="button" class="btn btn-outline-secondary" id="export-svg">{{T "Export SVG"}}</button>
</div>
<button type="button" class="btn btn-sm btn-primary" id="save-graph">{{T "Save"}}</button>
<span class="badge text-bg-warning align-self-center" id="unsaved-mark" hidden>{{T "Unsaved changes"}}</span>
</div>
<input type="file" hidden id="open-file" accept=".xml,application/xml,text/xml" aria-label="{{T "Graph file to open"}}">
<div id="workflow-status" class="workflow-status" role="status" aria-live="polite"></div>
<div class="workflow-stage">
<div id="workflow-graph" class="workflow-canvas" role="application" aria-label="{{T "Workflow diagram"}}" aria-describedby="workflow-help" tabindex="0"></div>
<div id="workflow-minimap" class="workflow-minimap" aria-hidden="true"></div>
</div>
<p class="visually-hidden" id="workflow-focus" aria-live="polite"></p>
<noscript><p class="alert alert-warning mt-2">{{T "The workflow editor needs JavaScript."}}</p></noscript>
</div>
</div>
</div>
</main>
{{template "footer" .}}
