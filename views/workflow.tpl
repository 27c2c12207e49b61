{{define "title"}}Workflow editor{{end}}
{{define "scripts"}}<script src="{{asset "/static/js/mxgraph-config.js"}}"></script>
<script src="{{asset "/static/vendor/mxgraph/mxClient.min.js"}}"></script>
<script src="{{asset "/static/js/workflow.js"}}"></script>{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<link rel="stylesheet" href="{{asset "/static/css/workflow.css"}}">
<div class="container-fluid py-4 px-lg-4" id="workflow-editor" data-save-url="/workflow/save">
<h1 class="h2 mb-2">Workflow editor</h1>
<p class="text-body-secondary mb-3" id="workflow-help">Draw how the resources of your workflow work together.
Add a box for each resource from the palette, drag a box to move it, and drag from the middle of one box
to another to link them (or select two boxes and press <em>Link selected</em>). Select boxes or links and
press <kbd>Delete</kbd> to remove them. <em>Save</em> sends the graph to the portal; <em>Export</em> downloads it
as graph.xml and <em>Open</em> loads such a file again. Your drawing is kept in this browser until you start a new one.</p>

<div class="row g-3">
<div class="col-lg-3">
<section class="card workflow-palette" aria-labelledby="palette-title">
<div class="card-body">
<h2 class="h6 card-title" id="palette-title">Add a resource</h2>
<form id="palette" novalidate>
<div class="mb-2">
<label class="form-label" for="resource-id">Resource ID</label>
<input class="form-control form-control-sm" id="resource-id" name="id" autocomplete="off" required>
</div>
<div class="mb-3">
<label class="form-label" for="resource-name">Name <span class="text-body-secondary">(optional)</span></label>
<input class="form-control form-control-sm" id="resource-name" name="name" autocomplete="off">
</div>
<div class="d-grid gap-2" role="group" aria-label="Resource types">
<button type="button" class="btn btn-sm palette-button palette-data" value="data">Add data set</button>
<button type="button" class="btn btn-sm palette-button palette-computing" value="computing">Add computing unit</button>
<button type="button" class="btn btn-sm palette-button palette-storage" value="storage">Add storage</button>
<button type="button" class="btn btn-sm palette-button palette-datacenter" value="datacenter">Add datacenter</button>
</div>
</form>
</div>
</section>
</div>

<div class="col-lg-9">
<div class="btn-toolbar gap-2 mb-2" role="toolbar" aria-label="Workflow actions">
<div class="btn-group btn-group-sm" role="group" aria-label="Edit">
<button type="button" class="btn btn-outline-secondary" id="link-selected">Link selected</button>
<button type="button" class="btn btn-outline-secondary" id="delete-selected">Delete selected</button>
<button type="button" class="btn btn-outline-secondary" id="new-graph">New</button>
</div>
<div class="btn-group btn-group-sm" role="group" aria-label="File">
<button type="button" class="btn btn-outline-secondary" id="open-graph">Open</button>
<button type="button" class="btn btn-outline-secondary" id="export-graph">Export</button>
</div>
<button type="button" class="btn btn-sm btn-primary" id="save-graph">Save</button>
</div>
<input type="file" hidden id="open-file" accept=".xml,application/xml,text/xml" aria-label="Graph file to open">
<div id="workflow-graph" class="workflow-canvas" role="application" aria-label="Workflow diagram" aria-describedby="workflow-help" tabindex="0"></div>
<div id="workflow-status" class="workflow-status mt-2" role="status" aria-live="polite"></div>
<noscript><p class="alert alert-warning mt-2">The workflow editor needs JavaScript.</p></noscript>
</div>
</div>
</div>
</main>
{{template "footer" .}}
