{{define "title"}}{{T "Sign out"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<div class="row justify-content-center">
<div class="col-md-8 col-lg-6">
<div class="card shadow-sm">
<div class="card-body p-4 p-md-5">
{{if .SignedInAs}}<h1 class="h3 mb-3">{{T "Sign out?"}}</h1>
<p>{{T "You are signed in as"}} <span class="fw-semibold text-break">{{.SignedInAs}}</span>. {{T "Signing out ends your session with the portal and with your sign-in service."}}</p>
<form method="post" action="/logout" class="d-flex flex-column flex-sm-row gap-2 mt-4">
<button class="btn btn-primary" type="submit">{{T "Sign out"}}</button>
<a class="btn btn-outline-secondary" href="/user">{{T "Stay signed in"}}</a>
</form>
{{else}}<h1 class="h3 mb-3">{{T "You are not signed in"}}</h1>
<p>{{T "There is nothing to sign out of."}}</p>
<a class="btn btn-primary mt-2" href="/oidc">{{T "Sign in"}}</a>
{{end}}</div>
</div>
</div>
</div>
</div>
</main>
{{template "footer" .}}
