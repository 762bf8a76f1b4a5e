module exemplo.com/soma

go 1.19
