{{define "title"}}{{printf (T "History of “%s”") .Workflow.Name}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-4">
{{template "own-notice" .Notice}}
<nav aria-label="{{T "Breadcrumb"}}"><ol class="breadcrumb small">
<li class="breadcrumb-item"><a href="/workflows">{{T "Your workflows"}}</a></li>
<li class="breadcrumb-item active" aria-current="page">{{.Workflow.Name}}</li>
</ol></nav>
<div class="d-flex flex-wrap align-items-baseline justify-content-between gap-3 mb-3">
<h1 class="h3 mb-0">{{printf (T "History of “%s”") .Workflow.Name}}</h1>
<a class="btn btn-primary" href="{{.Workflow.Editor}}">{{T "Open in the editor"}}</a>
</div>
<p class="text-body-secondary">{{T "Every save is a version. Opening an old one shows it in the editor; reverting makes its graph the newest version, and keeps the others."}}</p>
<table class="table align-middle version-list">
<thead><tr><th scope="col">{{T "Version"}}</th><th scope="col">{{T "Saved"}}</th><th scope="col">{{T "Boxes"}}</th><th scope="col"><span class="visually-hidden">{{T "Actions"}}</span></th></tr></thead>
<tbody>
{{range .Versions}}<tr class="version-row" data-version="{{.Number}}">
<td>{{thousands .Number}}{{if .Current}} <span class="badge text-bg-success">{{T "current"}}</span>{{end}}</td>
<td>{{dateTime .Saved}}</td>
<td>{{thousands .Boxes}}</td>
<td><div class="d-flex gap-2 justify-content-end">
<a class="btn btn-sm btn-outline-secondary" href="{{.Open}}">{{T "Open"}}</a>
{{if not .Current}}<form method="post" action="{{$.Workflow.History}}/revert"><input type="hidden" name="version" value="{{.Number}}"><button class="btn btn-sm btn-outline-primary" type="submit">{{T "Revert to this version"}}</button></form>{{end}}
</div></td>
</tr>
{{end}}</tbody>
</table>
</div>
</main>
{{template "footer" .}}
