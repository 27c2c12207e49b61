{{define "title"}}{{T "Your account"}}{{end}}
{{template "header" .}}
<main id="main" class="flex-grow-1">
<div class="container py-5">
<div class="row justify-content-center">
<div class="col-md-8 col-lg-6">
<div class="card shadow-sm">
<div class="card-body p-4 p-md-5">
<h1 class="h3 mb-3">{{T "Your account"}}</h1>
<p class="mb-1">{{T "You are signed in as"}}</p>
<p class="fs-5 fw-semibold text-break mb-2" id="login-address">{{.login}}</p>
{{with .subject}}<p class="text-body-secondary small text-break mb-4">{{T "Account identifier at your sign-in service:"}} <code id="login-subject">{{.}}</code></p>{{end}}
<p>{{T "Your sign-in lasts while this browser keeps its session with the portal, for twelve hours at most."}}</p>
<div class="d-flex flex-column flex-sm-row gap-2 mt-4">
<a class="btn btn-primary" href="/search">{{T "Search the catalog"}}</a>
<a class="btn btn-outline-primary" href="/workspace">{{T "Open your workspace"}}</a>
</div>
{{template "own-work-account" .OwnWork}}
<form method="post" action="/logout" class="mt-4"><button class="btn btn-outline-secondary" type="submit">{{T "Sign out"}}</button></form>
<p class="text-body-secondary small mt-4 mb-0">{{T "Signed in with the wrong account? Sign out, then sign in again."}}</p>
</div>
</div>
</div>
</div>
</div>
</main>
{{template "footer" .}}
