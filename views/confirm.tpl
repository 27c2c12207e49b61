{{define "title"}}{{.Confirm.Title}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<div class="row justify-content-center">
<div class="col-md-8 col-lg-6">
<h1 class="h3 mb-3">{{.Confirm.Title}}</h1>
<p class="lead">{{.Confirm.Message}}</p>
<form method="post" action="{{.Confirm.Action}}" class="d-flex flex-wrap gap-2 mt-4">
{{range .Confirm.Fields}}<input type="hidden" name="{{.Name}}" value="{{.Value}}">
{{end}}<input type="hidden" name="confirmed" value="yes">
<button class="btn btn-danger" type="submit" id="confirm-button">{{.Confirm.Button}}</button>
<a class="btn btn-outline-secondary" href="{{.Confirm.Cancel}}">{{T "Cancel"}}</a>
</form>
</div>
</div>
</div>
</main>
{{template "footer" .}}
