{{define "title"}}{{T "Your workflows"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
{{template "own-notice" .Notice}}
<div class="d-flex flex-wrap align-items-baseline justify-content-between gap-3 mb-3">
<h1 class="h3 mb-0">{{T "Your workflows"}}</h1>
<form method="post" action="/workflows" class="d-flex gap-2 align-items-end" id="new-workflow">
<div><label class="form-label small mb-0" for="new-workflow-name">{{T "Name"}}</label>
<input class="form-control form-control-sm" id="new-workflow-name" name="name" placeholder="{{T "Untitled"}}" maxlength="200"></div>
<button class="btn btn-sm btn-primary" type="submit">{{T "New workflow"}}</button>
</form>
</div>
{{if .Workflows}}<table class="table align-middle workflow-list">
<thead><tr><th scope="col">{{T "Name"}}</th><th scope="col">{{T "Last saved"}}</th><th scope="col">{{T "Boxes"}}</th><th scope="col"><span class="visually-hidden">{{T "Actions"}}</span></th></tr></thead>
<tbody>
{{range .Workflows}}<tr class="workflow-row" data-workflow="{{.ID}}">
<td><a class="workflow-name" href="{{.Editor}}">{{.Name}}</a></td>
<td><a href="{{.History}}">{{dateTime .Saved}}</a> <span class="text-body-secondary small">{{printf (T "(version %s)") (thousands .Version)}}</span></td>
<td class="workflow-boxes">{{thousands .Boxes}}</td>
<td><div class="d-flex flex-wrap gap-2 justify-content-end">
<form method="post" action="{{.History}}/rename" class="d-flex gap-1">
<label class="visually-hidden" for="rename-{{.ID}}">{{printf (T "New name of %s") .Name}}</label>
<input class="form-control form-control-sm" id="rename-{{.ID}}" name="name" value="{{.Name}}" required maxlength="200">
<button class="btn btn-sm btn-outline-secondary" type="submit">{{T "Rename"}}</button>
</form>
<form method="post" action="{{.History}}/duplicate"><button class="btn btn-sm btn-outline-secondary" type="submit">{{T "Duplicate"}}</button></form>
<a class="btn btn-sm btn-outline-secondary" href="{{.History}}">{{T "History"}}</a>
<form method="post" action="{{.History}}/delete"><button class="btn btn-sm btn-outline-danger" type="submit">{{T "Delete"}}</button></form>
</div></td>
</tr>
{{end}}</tbody>
</table>
{{else}}<div class="empty-state text-center py-5">
<p class="lead">{{T "You have no workflows yet."}}</p>
<p class="text-body-secondary">{{T "Start one here, or open the workflow editor and save."}}</p>
<a class="btn btn-outline-primary" href="/workflow">{{T "Open the workflow editor"}}</a>
</div>
{{end}}
</div>
</main>
{{template "footer" .}}
